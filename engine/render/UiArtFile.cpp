/*
 * Builds the UI art from two fonts and the painted icons, and saves and restores it as one block
 * of bytes. Make fills the parts and the mipmap levels, Write serialises them with each level
 * packed, and Read checks and unpacks such a block; MakeBaked is Make followed by Write. Writer
 * and Reader carry no field names or types, so Write and Read must handle the same fields with the
 * same types in the same order. The pixels travel in the levels, not in the atlas.
 */
#include "engine/render/UiArtFile.h"

#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

namespace engine {
namespace {

// "PSUIART" and a format number: a change of the layout below changes the number.
constexpr char kMagic[8] = {'P', 'S', 'U', 'I', 'A', 'R', 'T', '2'};

// Each level is kept packed, one channel after the other (the red of every pixel, then
// the green...): most of the atlas is white, and empty or solid where it is not a
// glyph's edge, so the channels are long runs of one value. A piece is a length (7 bits
// a byte, low first) whose lowest bit says what follows: 0, that many bytes as they
// are; 1, one byte repeated that many times.
void PutLength(std::vector<std::uint8_t>& out, std::size_t count, unsigned repeated) {
  // A run of 100 gives n = 201 and is written as C9 01; five literal bytes give n = 10, a single
  // 0A.
  std::uint64_t n = (static_cast<std::uint64_t>(count) << 1) | repeated;
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}

// The bytes 7 9 5 5 5 5 5 become 4 7 9 11 5: a literal piece of two, then five times 5. Each
// channel is flushed at its end, so no piece spans two channels, though Unpack would accept one
// that did.
std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& rgba) {
  const std::size_t pixels = rgba.size() / 4;
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> plane(pixels);
  for (std::size_t c = 0; c < 4; ++c) {
    for (std::size_t i = 0; i < pixels; ++i) plane[i] = rgba[i * 4 + c];
    std::size_t literal = 0;  // where the bytes not yet written start
    const auto flush = [&](std::size_t end) {
      // Two runs in a row leave nothing between them. A piece of length zero must not be written,
      // because Unpack refuses it.
      if (end == literal) return;
      PutLength(out, end - literal, 0);
      out.insert(out.end(), plane.begin() + static_cast<std::ptrdiff_t>(literal), plane.begin() + static_cast<std::ptrdiff_t>(end));
    };
    for (std::size_t i = 0; i < pixels;) {
      std::size_t run = 1;
      while (i + run < pixels && plane[i + run] == plane[i]) ++run;
      // A run costs at least two bytes and may force a new length for the literals after it, so
      // three equal bytes gain nothing and stay literal.
      if (run >= 4) {
        flush(i);
        PutLength(out, run, 1);
        out.push_back(plane[i]);
        literal = i + run;
      }
      i += run;
    }
    flush(pixels);
  }
  return out;
}

// False for pieces that do not make exactly the four channels of a level of that many
// pixels. The channels are unpacked one after the other, by whole runs, then woven into
// pixels.
bool Unpack(std::span<const std::uint8_t> packed, std::size_t pixels, std::vector<std::uint8_t>& rgba) {
  const std::size_t total = pixels * 4;
  // Left uninitialised, which is fine because the pieces fill it from the front without gaps and
  // the check on made below proves that every byte was written.
  const std::unique_ptr<std::uint8_t[]> planes(new std::uint8_t[total]);
  std::size_t at = 0;
  std::size_t made = 0;
  while (at < packed.size()) {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      // Allows six bytes for a length, the last at shift 35; a seventh is refused, so the shift
      // stays far below the 64 bits of n.
      if (at == packed.size() || shift > 35) return false;
      const std::uint8_t b = packed[at++];
      n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (b < 0x80) break;
    }
    const std::uint64_t count = n >> 1;
    const bool repeated = (n & 1) != 0;
    // Compares with what is left rather than adding to made or at, so a huge length cannot
    // overflow its way past the check. A repeated piece needs one more input byte, a literal one
    // needs count of them.
    if (count == 0 || count > total - made || (repeated ? 1 : count) > packed.size() - at) return false;
    if (repeated) {
      std::memset(planes.get() + made, packed[at], count);
      at += 1;
    } else {
      std::memcpy(planes.get() + made, packed.data() + at, count);
      at += count;
    }
    made += count;
  }
  // Too many bytes were already refused in the loop; this catches too few. rgba is touched only
  // after it.
  if (made != total) return false;
  rgba.resize(total);
  const std::uint8_t* r = planes.get();
  const std::uint8_t* g = r + pixels;
  const std::uint8_t* b = g + pixels;
  const std::uint8_t* a = b + pixels;
  std::uint8_t* out = rgba.data();
  for (std::size_t i = 0; i < pixels; ++i, out += 4) {
    if constexpr (std::endian::native == std::endian::little) {
      // One store a pixel.
      const std::uint32_t word = std::uint32_t{r[i]} | std::uint32_t{g[i]} << 8 | std::uint32_t{b[i]} << 16 |
                                 std::uint32_t{a[i]} << 24;
      // On a little-endian machine the lowest byte lands first, so red in the low bits gives the
      // order R, G, B, A in memory.
      std::memcpy(out, &word, 4);
    } else {
      out[0] = r[i], out[1] = g[i], out[2] = b[i], out[3] = a[i];
    }
  }
  return true;
}

// Numbers as the machine holds them: the file is made by the same build that reads it.
class Writer {
 public:
  template <class T>
  void Put(const T& value) {
    // The bytes of the value are copied as they stand, so its type sets the size in the file.
    // Casts at the call, such as to std::int32_t, are part of the format.
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  // Chosen over the template for regions, as is the overload for glyphs below. Writing field by
  // field keeps struct padding out of the file.
  void Put(const AtlasRegion& r) {
    Put(r.x), Put(r.y), Put(r.width), Put(r.height);
    Put(r.uv0.x), Put(r.uv0.y), Put(r.uv1.x), Put(r.uv1.y);
  }
  void Put(const FontFace::Glyph& g) {
    Put(g.min.x), Put(g.min.y), Put(g.max.x), Put(g.max.y);
    Put(g.uv0.x), Put(g.uv0.y), Put(g.uv1.x), Put(g.uv1.y);
    Put(g.advance), Put(static_cast<std::uint8_t>(g.visible ? 1 : 0));
  }
  std::vector<std::uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    // at_ never passes the size, so the subtraction cannot wrap. On failure neither the value nor
    // the position changes.
    if (bytes_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Get(AtlasRegion& r) {
    return Get(r.x) && Get(r.y) && Get(r.width) && Get(r.height) && Get(r.uv0.x) && Get(r.uv0.y) && Get(r.uv1.x) &&
           Get(r.uv1.y);
  }
  bool Get(FontFace::Glyph& g) {
    // Read as a byte and compared with 0, since copying an arbitrary byte straight into a bool
    // would be undefined behaviour.
    std::uint8_t visible = 0;
    if (!(Get(g.min.x) && Get(g.min.y) && Get(g.max.x) && Get(g.max.y) && Get(g.uv0.x) && Get(g.uv0.y) &&
          Get(g.uv1.x) && Get(g.uv1.y) && Get(g.advance) && Get(visible)))
      return false;
    g.visible = visible != 0;
    return true;
  }
  // Hands out a view of the input, not a copy, so the input must outlive the span.
  bool Take(std::size_t count, std::span<const std::uint8_t>& out) {
    if (bytes_.size() - at_ < count) return false;
    out = bytes_.subspan(at_, count);
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A region must lie inside the atlas (a glyph's quad samples it).
bool Inside(const AtlasRegion& r) {
  // Subtracting the width from the atlas size, once it is known not to be negative, cannot
  // overflow, whereas x + width could with numbers from a damaged file. A region that just touches
  // the far edge passes.
  return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x <= UiAtlas::kWidth - r.width &&
         r.y <= UiAtlas::kHeight - r.height;
}

}  // namespace

// The members of UiArt refer to the caller's objects, so they are filled although out is const.
bool UiArtFile::Make(std::span<const std::uint8_t> regularFont, std::span<const std::uint8_t> boldFont,
                     const UiArt& out, std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  // The fonts go in before the icons: PaintSprites draws the coin's sign with the bold face, and
  // all of them share one atlas.
  if (!out.regular.Load(regularFont, out.atlas, error) || !out.bold.Load(boldFont, out.atlas, error)) return false;
  if (!PaintSprites(out.atlas, out.bold, out.art)) {
    *error = "the UI atlas has no room for the icons";
    return false;
  }
  // Two smaller levels, made here: the driver's own mipmap pass is slow on software GL.
  out.levels.clear();
  // Level 0 has to be taken after the last glyph and icon are in, since the smaller levels are
  // halved from it.
  out.levels.push_back(out.atlas.TakePixels());
  // w and h are the size of the level being halved, not of the one being made, and so shrink after
  // each step.
  for (int l = 1, w = UiAtlas::kWidth, h = UiAtlas::kHeight; l <= kLevels; ++l, w /= 2, h /= 2)
    out.levels.push_back(UiAtlas::HalfSize(out.levels.back(), w, h));
  return true;
}

std::vector<std::uint8_t> UiArtFile::Write(const UiArt& art) {
  Writer w;
  for (const char c : kMagic) w.Put(c);
  w.Put(static_cast<std::int32_t>(UiAtlas::kWidth));
  w.Put(static_cast<std::int32_t>(UiAtlas::kHeight));
  // The packing state is saved along with the pixels, so that a restored atlas knows which space
  // is taken.
  const UiAtlas::Packing packing = art.atlas.GetPacking();
  w.Put(packing.shelfX), w.Put(packing.shelfY), w.Put(packing.shelfHeight), w.Put(packing.white);
  for (const FontFace* face : {&art.regular, &art.bold}) {
    w.Put(face->ascent), w.Put(face->descent), w.Put(face->lineGap), w.Put(face->capHeight);
    for (const FontFace::Glyph& g : face->ascii_) w.Put(g);
    // A count goes ahead of each table of varying length. Read accepts at most 64 extra glyphs, so
    // a face with more would need that limit raised.
    w.Put(static_cast<std::uint32_t>(face->extra_.size()));
    for (const auto& [codepoint, g] : face->extra_) w.Put(static_cast<std::uint32_t>(codepoint)), w.Put(g);
    w.Put(static_cast<std::uint32_t>(face->kerning_.size()));
    for (const float k : face->kerning_) w.Put(k);
  }
  for (const AtlasRegion* r : {&art.art.coin, &art.art.lock, &art.art.hand, &art.art.ball, &art.art.dotOn, &art.art.dotOff})
    w.Put(*r);
  w.Put(static_cast<std::uint32_t>(art.levels.size()));
  for (const std::vector<std::uint8_t>& level : art.levels) {
    const std::vector<std::uint8_t> packed = Pack(level);
    // The packed size comes first so that Read can step over a level without unpacking it.
    w.Put(static_cast<std::uint32_t>(packed.size()));
    w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
  }
  // A member of a local is not moved implicitly on return; without std::move the whole file would
  // be copied.
  return std::move(w.bytes);
}

bool UiArtFile::Read(std::span<const std::uint8_t> bytes, const UiArt& out, std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  Reader r(bytes);
  // Always returns false, so a check can report and leave in one statement. It clears the levels
  // and the tables of varying length, but metrics, ASCII glyphs and regions already read keep
  // their new values, so the parts are not usable after a failure.
  const auto fail = [&](const char* why) {
    *error = std::string("the baked UI art ") + why;
    out.levels.clear();
    for (FontFace* face : {&out.regular, &out.bold}) face->extra_.clear(), face->kerning_.clear();
    return false;
  };
  char magic[sizeof kMagic] = {};
  for (char& c : magic)
    if (!r.Get(c)) return fail("is cut short");
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return fail("is not of this format");
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!r.Get(width) || !r.Get(height)) return fail("is cut short");
  if (width != UiAtlas::kWidth || height != UiAtlas::kHeight) return fail("has another atlas size");
  UiAtlas::Packing packing;
  if (!r.Get(packing.shelfX) || !r.Get(packing.shelfY) || !r.Get(packing.shelfHeight) || !r.Get(packing.white))
    return fail("is cut short");
  if (!Inside(packing.white)) return fail("has a region outside the atlas");
  for (FontFace* face : {&out.regular, &out.bold}) {
    if (!r.Get(face->ascent) || !r.Get(face->descent) || !r.Get(face->lineGap) || !r.Get(face->capHeight))
      return fail("is cut short");
    for (FontFace::Glyph& g : face->ascii_)
      if (!r.Get(g)) return fail("is cut short");
    std::uint32_t extras = 0;
    // The limit stops a damaged count from driving a long loop.
    if (!r.Get(extras) || extras > 64) return fail("is cut short or holds too many glyphs");
    face->extra_.clear();
    for (std::uint32_t i = 0; i < extras; ++i) {
      std::uint32_t codepoint = 0;
      FontFace::Glyph g;
      if (!r.Get(codepoint) || !r.Get(g)) return fail("is cut short");
      face->extra_.emplace_back(static_cast<char32_t>(codepoint), g);
    }
    std::uint32_t kerning = 0;
    // A face has either no kerning or one number for each pair of ASCII glyphs. The size is
    // checked before the table is allocated.
    if (!r.Get(kerning) || (kerning != 0 && kerning != FontFace::kAscii * FontFace::kAscii))
      return fail("has a kerning table of another size");
    face->kerning_.assign(kerning, 0.0f);
    for (float& k : face->kerning_)
      if (!r.Get(k)) return fail("is cut short");
  }
  for (AtlasRegion* region : {&out.art.coin, &out.art.lock, &out.art.hand, &out.art.ball, &out.art.dotOn, &out.art.dotOff}) {
    if (!r.Get(*region)) return fail("is cut short");
    if (!Inside(*region)) return fail("has a region outside the atlas");
  }
  std::uint32_t levels = 0;
  if (!r.Get(levels) || levels != kLevels + 1) return fail("has another number of levels");
  std::span<const std::uint8_t> packed[kLevels + 1];
  // Only spans are collected here. Unpacking waits until every size fits and nothing is left over,
  // so a file that is cut short fails before the costly part.
  for (std::span<const std::uint8_t>& level : packed) {
    std::uint32_t size = 0;
    if (!r.Get(size) || !r.Take(size, level)) return fail("is cut short");
  }
  if (!r.AtEnd()) return fail("has bytes past its end");
  out.levels.assign(levels, {});
  // Each level has half the width and half the height of the one before, hence a quarter of the
  // pixels.
  for (std::size_t l = 0, pixels = std::size_t{UiAtlas::kWidth} * UiAtlas::kHeight; l < levels; ++l, pixels /= 4)
    if (!Unpack(packed[l], pixels, out.levels[l])) return fail("has pixels that do not unpack to the atlas");
  // The pixels are the levels, as after Make: the atlas's own image is never made.
  out.atlas.SetPacking(packing);
  return true;
}

std::optional<std::vector<std::uint8_t>> UiArtFile::MakeBaked(std::span<const std::uint8_t> regularFont,
                                                            std::span<const std::uint8_t> boldFont,
                                                            std::string* error) {
  UiAtlas atlas;
  FontFace regular;
  FontFace bold;
  SpriteArt art;
  std::vector<std::vector<std::uint8_t>> levels;
  // Refers to the locals above, so it must not outlive this call; Write returns bytes of its own.
  const UiArt parts{atlas, regular, bold, art, levels};
  if (!Make(regularFont, boldFont, parts, error)) return std::nullopt;
  return Write(parts);
}

}  // namespace engine
