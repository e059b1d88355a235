#pragma once
// One typeface baked into the UI atlas as signed distance fields, so a label stays sharp
// from the catalogue's 11-unit captions up to the popup's title, and can carry an outline
// that keeps it readable over the sky and the road. Metrics are in em units (multiply by
// a label's font size); y grows upwards from the baseline.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/UiAtlas.h"

namespace engine {

class FontFace {
 public:
  struct Glyph {
    // The quad around the glyph's pen position, distance-field margin included.
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uv0{0.0f};
    glm::vec2 uv1{0.0f};
    float advance = 0.0f;
    bool visible = false;
  };

  // Pixels per em at which the distance fields are baked, and their margin in those pixels.
  static constexpr float kBakeEm = 36.0f;
  static constexpr int kBakeMargin = 6;

  FontFace();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The file must outlive the face (the embedded fonts do). False with the reason on a
  // file that is not a font or an atlas that is full.
  bool Load(std::span<const std::uint8_t> file, UiAtlas& atlas, std::string* error);

  // A code point's glyph; one the face was not baked with shows as "?".
  const Glyph& Find(char32_t codepoint) const;
  // Extra advance between two neighbours (negative pulls them together).
  float Kerning(char32_t left, char32_t right) const;
  // The advance width of text up to its first line break.
  float LineWidth(std::string_view utf8) const;

  float ascent = 0.0f;
  float descent = 0.0f;  // below the baseline, negative
  float lineGap = 0.0f;
  float capHeight = 0.0f;
  float LineHeight() const { return ascent - descent + lineGap; }

  // A glyph's coverage (0..255, rows from the top) at pixelsPerEm, for icons that show a
  // letter. Empty for a glyph with no outline, and for a face read back from a baked
  // atlas (UiArtFile), which has no font file.
  std::vector<std::uint8_t> Coverage(char32_t codepoint, float pixelsPerEm, int& width, int& height, int& left,
                                     int& top) const;

 private:
  static constexpr char32_t kFirst = 32;
  static constexpr char32_t kLast = 126;
  static constexpr std::size_t kAscii = kLast - kFirst + 1;

  // A glyph's distance field as made (on any thread), before it has a place in the atlas.
  struct Field {
    int index = 0;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
  };
  Field MakeField(int glyphIndex) const;
  void FreeField(Field& field) const;
  bool Place(Field& field, UiAtlas& atlas, Glyph& out) const;

  friend class UiArtFile;

  struct Info;
  std::unique_ptr<Info> info_;
  std::array<Glyph, kAscii> ascii_{};
  std::vector<std::pair<char32_t, Glyph>> extra_;
  // Kerning between printable ASCII pairs, looked up without touching the font file.
  std::vector<float> kerning_;
};

// Reads one code point from UTF-8 and advances i; a broken sequence reads as U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i);

}  // namespace engine
