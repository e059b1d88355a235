// Reads the built-in scene as the game does and writes it in its baked binary form
// (BakeScene in game/SceneLoader.h). The browser build runs it at build time, compiled by
// the same compiler as the page and run by node, and its page reads the form back at
// start instead of parsing the scene's text.
//   pinspiral_bake_scene OUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/SceneLoader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT\n", argc > 0 ? argv[0] : "pinspiral_bake_scene");
    return 2;
  }
  std::string error;
  const std::optional<SceneConfig> scene = LoadDefaultScene(&error);
  if (!scene) {
    std::fprintf(stderr, "bake-scene: the built-in scene was refused: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> baked = BakeScene(*scene);
  // What the page will read must read back here first.
  if (!ReadBakedScene(baked, &error)) {
    std::fprintf(stderr, "bake-scene: %s\n", error.c_str());
    return 1;
  }
  const std::string temporary = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(baked.data()), static_cast<std::streamsize>(baked.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "bake-scene: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "bake-scene: cannot rename %s to %s\n", temporary.c_str(), argv[1]);
    return 1;
  }
  return 0;
}
