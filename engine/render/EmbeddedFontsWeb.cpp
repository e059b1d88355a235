// The browser build's fonts: the build embeds the two files in the page's data
// (/fonts); they are read into memory once, the first time text is made.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/EmbeddedFonts.h"

namespace engine {
namespace {

const std::vector<std::uint8_t>& Load(const char* path) {
  static std::vector<std::uint8_t> none;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pinspiral: the font %s is missing from the page's data\n", path);
    return none;
  }
  auto* bytes = new std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  return *bytes;  // kept for the life of the page
}

}  // namespace

std::span<const std::uint8_t> RegularFontFile() {
  static const std::vector<std::uint8_t>& bytes = Load("/fonts/DejaVuSans.ttf");
  return bytes;
}

std::span<const std::uint8_t> BoldFontFile() {
  static const std::vector<std::uint8_t>& bytes = Load("/fonts/DejaVuSans-Bold.ttf");
  return bytes;
}

}  // namespace engine
