// The page's HUD art, made at build time by tools/BakeUiArt.cpp and assembled into the
// module (the build passes the file's path), so the first frame needs no distance fields.
#include <cstdint>
#include <span>

#if !defined(PINSPIRAL_BAKED_UI_ART)
#error "the build names the baked UI art in PINSPIRAL_BAKED_UI_ART"
#endif

asm(".section .rodata.pinspiral_baked_ui_art,\"\",@\n"
    ".globl pinspiral_baked_ui_art\n"
    ".type pinspiral_baked_ui_art,@object\n"
    ".p2align 4\n"
    "pinspiral_baked_ui_art:\n"
    ".incbin \"" PINSPIRAL_BAKED_UI_ART "\"\n"
    ".globl pinspiral_baked_ui_art_end\n"
    ".type pinspiral_baked_ui_art_end,@object\n"
    "pinspiral_baked_ui_art_end:\n"
    ".byte 0\n"
    ".size pinspiral_baked_ui_art, pinspiral_baked_ui_art_end - pinspiral_baked_ui_art\n"
    ".size pinspiral_baked_ui_art_end, 1\n");

extern "C" {
extern const std::uint8_t pinspiral_baked_ui_art[];
extern const std::uint8_t pinspiral_baked_ui_art_end[];
}

std::span<const std::uint8_t> BakedUiArt() { return {pinspiral_baked_ui_art, pinspiral_baked_ui_art_end}; }
