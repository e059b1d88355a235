#pragma once
// The HUD's art as the renderer makes it before its first frame: the UI atlas with the
// glyph distance fields of both faces and the painted icons, its smaller levels, and the
// faces' metrics. Making it takes a while (every glyph's distance field), and it is the
// same on every run, so the browser build makes it once at build time (tools/BakeUiArt)
// and reads it back at start; UiArtFile writes and reads that baked form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/FontFace.h"
#include "engine/render/SpriteArt.h"
#include "engine/render/UiAtlas.h"

namespace engine {

// The pieces, owned by the renderer.
struct UiArt {
  UiAtlas& atlas;
  FontFace& regular;
  FontFace& bold;
  SpriteArt& art;
  // The atlas's pixels (taken out of it) and its smaller levels, largest first.
  std::vector<std::vector<std::uint8_t>>& levels;
};

class UiArtFile {
 public:
  // Smaller levels below the full size: enough for icons drawn at a quarter of their
  // painted size, few enough that neighbours in the atlas never blend.
  static constexpr int kLevels = 2;

  // Makes the art from the two font files (DejaVu Sans and its bold). False with the
  // reason when a file is not a font or the atlas is full.
  static bool Make(std::span<const std::uint8_t> regularFont, std::span<const std::uint8_t> boldFont, const UiArt& out,
                   std::string* error);
  // The art in its baked form (after Make).
  static std::vector<std::uint8_t> Write(const UiArt& art);
  // Make and Write in one, into parts of its own: the baked form, or nothing with the
  // reason.
  static std::optional<std::vector<std::uint8_t>> MakeBaked(std::span<const std::uint8_t> regularFont,
                                                            std::span<const std::uint8_t> boldFont,
                                                            std::string* error);
  // Reads the baked form back; false with the reason (nothing usable is left in out then)
  // for bytes that are not a whole baked art of this build's sizes.
  static bool Read(std::span<const std::uint8_t> bytes, const UiArt& out, std::string* error);
};

}  // namespace engine
