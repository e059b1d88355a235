// The built-in scene in its baked form, made at build time by tools/BakeScene.cpp and
// assembled into the module (the build passes the file's path): the page reads it at start
// without parsing the scene's text.
#include <cstdint>
#include <span>

#include "app/EmbeddedFile.h"

#if !defined(PINSPIRAL_BAKED_SCENE)
#error "the build names the baked scene in PINSPIRAL_BAKED_SCENE"
#endif

PINSPIRAL_EMBED_FILE(pinspiral_baked_scene, PINSPIRAL_BAKED_SCENE)

std::span<const std::uint8_t> BakedScene() { return {pinspiral_baked_scene, pinspiral_baked_scene_end}; }
