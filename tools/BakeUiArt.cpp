// Makes the HUD's art (the UI atlas with both faces' glyphs and the icons, its smaller
// levels and the faces' metrics) as the renderer would at start, and writes it in
// UiArtFile's baked form. The browser build runs it at build time, compiled by the same
// compiler as the page and run by node, so the bytes are those the page would make.
//   pinspiral_bake_ui_art REGULAR.ttf BOLD.ttf OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/UiArtFile.h"

namespace {

bool ReadFile(const char* path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s REGULAR.ttf BOLD.ttf OUT\n", argc > 0 ? argv[0] : "pinspiral_bake_ui_art");
    return 2;
  }
  std::vector<std::uint8_t> regularFont;
  std::vector<std::uint8_t> boldFont;
  for (const auto& [path, bytes] : {std::pair{argv[1], &regularFont}, std::pair{argv[2], &boldFont}})
    if (!ReadFile(path, *bytes)) {
      std::fprintf(stderr, "bake-ui-art: cannot read %s\n", path);
      return 1;
    }
  std::string error;
  const std::optional<std::vector<std::uint8_t>> made = engine::UiArtFile::MakeBaked(regularFont, boldFont, &error);
  if (!made) {
    std::fprintf(stderr, "bake-ui-art: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t>& baked = *made;
  const std::string temporary = std::string(argv[3]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(baked.data()), static_cast<std::streamsize>(baked.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "bake-ui-art: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "bake-ui-art: cannot rename %s to %s\n", temporary.c_str(), argv[3]);
    return 1;
  }
  return 0;
}
