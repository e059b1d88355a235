#include "engine/render/UiAtlas.h"

#include <algorithm>

namespace engine {

UiAtlas::UiAtlas() {
  Allocate(8, 8, white_);
  // Sample the middle of the patch only, away from its filtered border.
  const glm::vec2 centre = (white_.uv0 + white_.uv1) * 0.5f;
  white_.uv0 = white_.uv1 = centre;
}

void UiAtlas::Blank() {
  // Transparent white, so a glyph's edge filters towards white, not black.
  pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  for (std::size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
  for (int y = white_.y; y < white_.y + white_.height; ++y)
    for (int x = white_.x; x < white_.x + white_.width; ++x)
      pixels_[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 + 3] = 255;
}

bool UiAtlas::Allocate(int width, int height, AtlasRegion& out) {
  if (width <= 0 || height <= 0 || width + 2 * kGap > kWidth) return false;
  if (shelfX_ + width + kGap > kWidth) {
    shelfX_ = kGap;
    shelfY_ += shelfHeight_ + kGap;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + kGap > kHeight) return false;
  out.x = shelfX_;
  out.y = shelfY_;
  out.width = width;
  out.height = height;
  const glm::vec2 size(static_cast<float>(kWidth), static_cast<float>(kHeight));
  out.uv0 = glm::vec2(static_cast<float>(out.x), static_cast<float>(out.y)) / size;
  out.uv1 = glm::vec2(static_cast<float>(out.x + width), static_cast<float>(out.y + height)) / size;
  shelfX_ += width + kGap;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

void UiAtlas::SetPacking(const Packing& packing) {
  shelfX_ = packing.shelfX;
  shelfY_ = packing.shelfY;
  shelfHeight_ = packing.shelfHeight;
  white_ = packing.white;
}

std::vector<std::uint8_t> UiAtlas::HalfSize(const std::vector<std::uint8_t>& rgba, int width, int height) {
  const int halfW = width / 2;
  const int halfH = height / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(halfW) * halfH * 4);
  for (int y = 0; y < halfH; ++y)
    for (int x = 0; x < halfW; ++x) {
      int alpha = 0;
      int colour[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(2 * y + k / 2) * width + (2 * x + k % 2)) * 4];
        alpha += p[3];
        for (int c = 0; c < 3; ++c) colour[c] += p[c] * p[3];
      }
      std::uint8_t* q = &out[(static_cast<std::size_t>(y) * halfW + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(alpha > 0 ? colour[c] / alpha : 255);
      q[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
    }
  return out;
}

}  // namespace engine
