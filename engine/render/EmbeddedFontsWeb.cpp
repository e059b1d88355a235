// The browser build's fonts: the page ships none (its HUD art is baked at build time), so
// these read /fonts/DejaVuSans.ttf and /fonts/DejaVuSans-Bold.ttf from the page's file
// system when something put them there (the browser test that makes the art again and
// compares it with the baked one). A file found is kept for the life of the page.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/EmbeddedFonts.h"

namespace engine {
namespace {

std::span<const std::uint8_t> Load(const char* path, const std::vector<std::uint8_t>*& kept) {
  if (kept != nullptr) return *kept;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pinspiral: the font %s is not in the page's files\n", path);
    return {};
  }
  kept = new std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  return *kept;
}

}  // namespace

std::span<const std::uint8_t> RegularFontFile() {
  static const std::vector<std::uint8_t>* bytes = nullptr;
  return Load("/fonts/DejaVuSans.ttf", bytes);
}

std::span<const std::uint8_t> BoldFontFile() {
  static const std::vector<std::uint8_t>* bytes = nullptr;
  return Load("/fonts/DejaVuSans-Bold.ttf", bytes);
}

}  // namespace engine
