/*
 * Turns a TrueType file into glyph quads, advances and kerning that labels can look up without the
 * font file. Load reads the metrics, makes the distance fields on several threads, places them in
 * the atlas on the calling thread and then fills the kerning table. Find, Kerning and LineWidth
 * read only those tables, while Coverage goes back to the font data and draws a fresh bitmap.
 */
#include "engine/render/FontFace.h"

#include "engine/base/Threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

// The font rasteriser's code lives here, private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {
namespace {

// Beyond ASCII, the few signs a label may use.
constexpr char32_t kExtraCodepoints[] = {0x00D7 /* × */, 0x2022 /* • */, 0x2026 /* … */, 0x2713 /* ✓ */, 0xFFFD};

}  // namespace

struct FontFace::Info {
  stbtt_fontinfo font{};
  float emScale = 0.0f;  // font units to em
};

FontFace::FontFace() : info_(std::make_unique<Info>()) {}
FontFace::~FontFace() = default;

// Needs i < text.size(), as the lead byte is read unchecked. The lead byte gives the number of
// continuation bytes, and each of those adds six bits: E2 80 A6 gives 2, then 0x80, then 0x2026.
// On a broken sequence i stays at the byte that did not fit, so the next call reads that byte as a
// lead of its own.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

FontFace::Field FontFace::MakeField(int glyphIndex) const {
  Field field;
  field.index = glyphIndex;
  const float pixelScale = info_->emScale * kBakeEm;
  // An edge sits at 128; each pixel outwards or inwards moves the value by 128 / margin.
  field.pixels = stbtt_GetGlyphSDF(&info_->font, pixelScale, glyphIndex, kBakeMargin, 128,
                                   128.0f / static_cast<float>(kBakeMargin), &field.width, &field.height, &field.left,
                                   &field.top);
  return field;
}

// Clearing the pointer makes a second call on the same field harmless.
void FontFace::FreeField(Field& field) const {
  if (field.pixels != nullptr) stbtt_FreeSDF(field.pixels, nullptr);
  field.pixels = nullptr;
}

// Returns false only when the atlas has no room. The field keeps its pixels either way, so the
// caller still has to free them.
bool FontFace::Place(Field& field, UiAtlas& atlas, Glyph& out) const {
  int advance = 0;
  int bearing = 0;
  stbtt_GetGlyphHMetrics(&info_->font, field.index, &advance, &bearing);
  out.advance = static_cast<float>(advance) * info_->emScale;
  out.visible = false;
  if (field.pixels == nullptr) return true;  // a space: an advance and nothing to draw
  AtlasRegion region;
  if (!atlas.Allocate(field.width, field.height, region)) return false;
  const int w = field.width;
  const int h = field.height;
  // Only the fourth component of each atlas pixel takes the distance; the other three are left as
  // they are.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) atlas.Pixel(region.x + x, region.y + y)[3] = field.pixels[y * w + x];
  out.visible = true;
  // The rasteriser counts y downwards from the baseline, so the sign flips and the bitmap's lower
  // edge becomes min.y. With top -26 and h 30, min.y is -4/36 and max.y is 26/36 em.
  out.min = glm::vec2(static_cast<float>(field.left), -static_cast<float>(field.top + h)) / kBakeEm;
  out.max = glm::vec2(static_cast<float>(field.left + w), -static_cast<float>(field.top)) / kBakeEm;
  // v grows downwards in the atlas while y grows upwards in the label.
  out.uv0 = glm::vec2(region.uv0.x, region.uv1.y);
  out.uv1 = glm::vec2(region.uv1.x, region.uv0.y);
  return true;
}

bool FontFace::Load(std::span<const std::uint8_t> file, UiAtlas& atlas, std::string* error) {
  stbtt_fontinfo& font = info_->font;
  const int offset = stbtt_GetFontOffsetForIndex(file.data(), 0);
  if (file.empty() || offset < 0 || stbtt_InitFont(&font, file.data(), offset) == 0) {
    if (error != nullptr) *error = "the font file is not a TrueType font";
    return false;
  }
  info_->emScale = stbtt_ScaleForMappingEmToPixels(&font, 1.0f);
  int asc = 0;
  int desc = 0;
  int gap = 0;
  stbtt_GetFontVMetrics(&font, &asc, &desc, &gap);
  ascent = static_cast<float>(asc) * info_->emScale;
  descent = static_cast<float>(desc) * info_->emScale;
  lineGap = static_cast<float>(gap) * info_->emScale;
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  // A font without an H outline gets a cap height of 0.7 of the ascent.
  capHeight = stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1) != 0 ? static_cast<float>(y1) * info_->emScale
                                                                           : ascent * 0.7f;

  // Distance fields are slow to make and independent of each other: they are made on
  // several threads, then placed in the atlas in a fixed order, so the atlas is the same
  // on every run.
  std::vector<char32_t> codepoints;
  // The extra signs all lie above kLast, which is how the placing loop tells which table a glyph
  // belongs in.
  for (char32_t c = kFirst; c <= kLast; ++c) codepoints.push_back(c);
  for (const char32_t c : kExtraCodepoints)
    if (stbtt_FindGlyphIndex(&font, static_cast<int>(c)) != 0) codepoints.push_back(c);
  std::vector<Field> fields(codepoints.size());
  // The shared counter hands each index to one thread, and each thread writes only to the slots it
  // drew in a vector that is already full size, so no lock is needed.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < codepoints.size(); i = next++)
      fields[i] = MakeField(stbtt_FindGlyphIndex(&font, static_cast<int>(codepoints[i])));
  };
#if PINSPIRAL_THREADS
  // The calling thread works too, hence the minus one: 16 cores give 7 helpers, and an unknown
  // count of 0 gives none.
  const unsigned helpers = std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u) - 1;
#else
  const unsigned helpers = 0;  // made here, before the first frame
#endif
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
  work();
  // Every field must be finished before the placing loop reads it.
  for (std::thread& t : threads) t.join();

  // After the first glyph that does not fit, nothing more is placed, but the loop runs on so that
  // every field is freed.
  bool placed = true;
  for (std::size_t i = 0; i < codepoints.size(); ++i) {
    const char32_t c = codepoints[i];
    if (placed && c <= kLast) {
      placed = Place(fields[i], atlas, ascii_[c - kFirst]);
    } else if (placed) {
      Glyph glyph;
      placed = Place(fields[i], atlas, glyph);
      extra_.emplace_back(c, glyph);
    }
    FreeField(fields[i]);
  }
  if (!placed) {
    if (error != nullptr) *error = "the UI atlas is full";
    return false;
  }
  // Rows are the left character and columns the right, 95 by 95: the pair A, V sits at 33 * 95 +
  // 54 = 3189.
  kerning_.assign(kAscii * kAscii, 0.0f);
  for (std::size_t a = 0; a < kAscii; ++a)
    for (std::size_t b = 0; b < kAscii; ++b)
      kerning_[a * kAscii + b] =
          static_cast<float>(stbtt_GetCodepointKernAdvance(&font, static_cast<int>(kFirst + a), static_cast<int>(kFirst + b))) *
          info_->emScale;
  return true;
}

const FontFace::Glyph& FontFace::Find(char32_t codepoint) const {
  if (codepoint >= kFirst && codepoint <= kLast) return ascii_[codepoint - kFirst];
  for (const auto& [cp, glyph] : extra_)
    if (cp == codepoint) return glyph;
  return ascii_['?' - kFirst];
}

float FontFace::Kerning(char32_t left, char32_t right) const {
  // Code points outside printable ASCII have no kerning. LineWidth relies on this by starting with
  // 0 as the previous character.
  if (left < kFirst || left > kLast || right < kFirst || right > kLast || kerning_.empty()) return 0.0f;
  return kerning_[(left - kFirst) * kAscii + (right - kFirst)];
}

float FontFace::LineWidth(std::string_view utf8) const {
  float width = 0.0f;
  char32_t previous = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodepoint(utf8, i);
    if (cp == '\n') break;
    width += Kerning(previous, cp) + Find(cp).advance;
    previous = cp;
  }
  return width;
}

std::vector<std::uint8_t> FontFace::Coverage(char32_t codepoint, float pixelsPerEm, int& width, int& height,
                                             int& left, int& top) const {
  width = height = left = top = 0;
  // The outputs are already zero here, so a face with no font data reports an empty bitmap.
  if (info_->font.data == nullptr) return {};
  const float scale = info_->emScale * pixelsPerEm;
  unsigned char* bitmap =
      stbtt_GetCodepointBitmap(&info_->font, scale, scale, static_cast<int>(codepoint), &width, &height, &left, &top);
  if (bitmap == nullptr) return {};
  // The pixels are copied so that the rasteriser's own buffer can be freed at once.
  std::vector<std::uint8_t> out(bitmap, bitmap + static_cast<std::ptrdiff_t>(width) * height);
  stbtt_FreeBitmap(bitmap, nullptr);
  return out;
}

}  // namespace engine
