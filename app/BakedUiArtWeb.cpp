// The page's HUD art, made at build time by tools/BakeUiArt.cpp and assembled into the
// module (the build passes the file's path), so the first frame needs no distance fields.
#include <cstdint>
#include <span>

#include "app/EmbeddedFile.h"

#if !defined(PINSPIRAL_BAKED_UI_ART)
#error "the build names the baked UI art in PINSPIRAL_BAKED_UI_ART"
#endif

PINSPIRAL_EMBED_FILE(pinspiral_baked_ui_art, PINSPIRAL_BAKED_UI_ART)

std::span<const std::uint8_t> BakedUiArt() { return {pinspiral_baked_ui_art, pinspiral_baked_ui_art_end}; }
