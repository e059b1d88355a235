// Reading the window's pixels back, the same on every back-end: the GL calls are those
// of the window's own table.
#include <algorithm>
#include <vector>

#include "engine/render/RenderWindow.h"
#include "engine/render/Screenshot.h"

namespace engine {

void RenderWindow::ReadPixels(std::vector<std::uint8_t>& rgba) const {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  rgba.resize(row * static_cast<std::size_t>(height_));
  if (!open_) return;
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The window is opaque whatever its buffer's alpha holds.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // GL reads bottom-up; images are stored top-down.
  for (int y = 0; y < height_ / 2; ++y)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height_ - 1 - y)));
}

bool RenderWindow::SaveScreenshot(const std::string& path, std::string* error) const {
  std::vector<std::uint8_t> rgba;
  ReadPixels(rgba);
  return WritePng(path, width_, height_, rgba, error);
}

}  // namespace engine
