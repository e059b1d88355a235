// The built-in scene in its baked form, made at build time by tools/BakeScene.cpp and
// assembled into the module (the build passes the file's path): the page reads it at start
// without parsing the scene's text.
#include <cstdint>
#include <span>

#if !defined(PINSPIRAL_BAKED_SCENE)
#error "the build names the baked scene in PINSPIRAL_BAKED_SCENE"
#endif

asm(".section .rodata.pinspiral_baked_scene,\"\",@\n"
    ".globl pinspiral_baked_scene\n"
    ".type pinspiral_baked_scene,@object\n"
    ".p2align 4\n"
    "pinspiral_baked_scene:\n"
    ".incbin \"" PINSPIRAL_BAKED_SCENE "\"\n"
    ".globl pinspiral_baked_scene_end\n"
    ".type pinspiral_baked_scene_end,@object\n"
    "pinspiral_baked_scene_end:\n"
    ".byte 0\n"
    ".size pinspiral_baked_scene, pinspiral_baked_scene_end - pinspiral_baked_scene\n"
    ".size pinspiral_baked_scene_end, 1\n");

extern "C" {
extern const std::uint8_t pinspiral_baked_scene[];
extern const std::uint8_t pinspiral_baked_scene_end[];
}

std::span<const std::uint8_t> BakedScene() { return {pinspiral_baked_scene, pinspiral_baked_scene_end}; }
