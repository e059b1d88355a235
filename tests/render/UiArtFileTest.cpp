// The HUD's art in its baked form: what is read back is the art that was made, to the
// byte and in every measure the labels use, and bytes that are not a whole baked art are
// refused, leaving the pieces ready to be made again.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/EmbeddedFonts.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiArtFile.h"

namespace {

struct Art {
  engine::UiAtlas atlas;
  engine::FontFace regular;
  engine::FontFace bold;
  engine::SpriteArt art;
  std::vector<std::vector<std::uint8_t>> levels;
  engine::UiArt Parts() { return {atlas, regular, bold, art, levels}; }
};

std::vector<std::uint8_t> MadeBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    Art made;
    std::string error;
    EXPECT_TRUE(engine::UiArtFile::Make(engine::RegularFontFile(), engine::BoldFontFile(), made.Parts(), &error)) << error;
    return engine::UiArtFile::Write(made.Parts());
  }();
  return bytes;
}

TEST(UiArtFile, ReadsBackTheArtThatWasMade) {
  Art made;
  std::string error;
  ASSERT_TRUE(engine::UiArtFile::Make(engine::RegularFontFile(), engine::BoldFontFile(), made.Parts(), &error)) << error;
  const std::vector<std::uint8_t> bytes = engine::UiArtFile::Write(made.Parts());

  Art read;
  ASSERT_TRUE(engine::UiArtFile::Read(bytes, read.Parts(), &error)) << error;
  EXPECT_EQ(engine::UiArtFile::Write(read.Parts()), bytes);
  EXPECT_EQ(read.levels, made.levels);
  ASSERT_EQ(read.levels.size(), 1u + engine::UiArtFile::kLevels);
  EXPECT_EQ(read.levels[0].size(), std::size_t{engine::UiAtlas::kWidth} * engine::UiAtlas::kHeight * 4);
  EXPECT_EQ(read.atlas.White().uv0, made.atlas.White().uv0);
  EXPECT_EQ(read.art.coin.x, made.art.coin.x);
  EXPECT_EQ(read.art.dotOff.uv1, made.art.dotOff.uv1);
  for (const std::string text : {"Add ball", "$1.25K \xC3\x97 2", "MAX \xE2\x80\xA6 \xE2\x9C\x93", "AV To Wa"}) {
    EXPECT_EQ(read.regular.LineWidth(text), made.regular.LineWidth(text)) << text;
    EXPECT_EQ(read.bold.LineWidth(text), made.bold.LineWidth(text)) << text;
  }
  for (const char32_t c : {U'A', U'g', U'\u00D7', U'\u2713', U'\u4E00'}) {
    const engine::FontFace::Glyph& a = read.bold.Find(c);
    const engine::FontFace::Glyph& b = made.bold.Find(c);
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.uv1, b.uv1);
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(a.visible, b.visible);
  }
  EXPECT_EQ(read.bold.Kerning('A', 'V'), made.bold.Kerning('A', 'V'));
  EXPECT_EQ(read.regular.ascent, made.regular.ascent);
  EXPECT_EQ(read.bold.capHeight, made.bold.capHeight);
  // A face read back has no font file to draw a letter's coverage from.
  int w = 0, h = 0, left = 0, top = 0;
  EXPECT_TRUE(read.bold.Coverage('$', 40.0f, w, h, left, top).empty());
}

TEST(UiArtFile, RefusesWhatIsNotAWholeBakedArt) {
  const std::vector<std::uint8_t> good = MadeBytes();
  ASSERT_GT(good.size(), 4096u);
  const auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  std::vector<std::uint8_t> otherMagic = good;
  otherMagic[7] = '9';
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  // The white patch's x (after the magic, the two sizes and the three packing numbers).
  std::vector<std::uint8_t> outside = good;
  const std::int32_t far = 5000;
  std::memcpy(outside.data() + 8 + 4 * 5, &far, sizeof far);
  // The packed pixels end the file, after their length: a first piece longer than the
  // whole atlas, and a last one that stops short of it.
  std::size_t packedAt = 0;
  for (std::size_t i = good.size() - 8; i > 0 && packedAt == 0; --i) {
    std::uint32_t size = 0;
    std::memcpy(&size, good.data() + i, sizeof size);
    if (size == good.size() - i - 4) packedAt = i + 4;
  }
  ASSERT_GT(packedAt, 400u);
  std::vector<std::uint8_t> overlong = good;
  for (std::size_t i = 0; i < 4; ++i) overlong[packedAt + i] = 0xFF;
  overlong[packedAt + 4] = 0x0F;
  std::vector<std::uint8_t> tooFew(good.begin(), good.end() - 1);
  const std::uint32_t lessPacked = static_cast<std::uint32_t>(good.size() - packedAt - 1);
  std::memcpy(tooFew.data() + packedAt - 4, &lessPacked, sizeof lessPacked);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "cut short"},
      {"magic only", cut(8), "cut short"},
      {"in the glyphs", cut(400), "cut short"},
      {"in the pixels", cut(good.size() - 1000), "cut short"},
      {"another format", otherMagic, "not of this format"},
      {"a byte past the end", longer, "past its end"},
      {"a region outside the atlas", outside, "outside the atlas"},
      {"a piece past the atlas's pixels", overlong, "do not unpack"},
      {"pixels that stop short", tooFew, "do not unpack"},
  };
  for (const auto& c : cases) {
    Art art;
    std::string error;
    EXPECT_FALSE(engine::UiArtFile::Read(c.bytes, art.Parts(), &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(art.levels.empty()) << c.name;
    // Made again after the refusal, the art is the one made on fresh pieces.
    ASSERT_TRUE(engine::UiArtFile::Make(engine::RegularFontFile(), engine::BoldFontFile(), art.Parts(), &error)) << error;
    EXPECT_EQ(engine::UiArtFile::Write(art.Parts()), good) << c.name;
  }
}

// The renderer takes baked art when it reads back, and makes its own when it does not.
TEST(UiArtFile, RendererPreparesFromBakedArtOrMakesItsOwn) {
  const std::vector<std::uint8_t> good = MadeBytes();
  const std::vector<std::uint8_t> broken(good.begin(), good.begin() + 100);
  for (const std::vector<std::uint8_t>* baked : {&good, &broken}) {
    engine::RenderWindow window;
    engine::SceneRenderer renderer(window);
    renderer.UseBakedArt(*baked);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(renderer.Prepare(&error)) << error;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("making it again") != std::string::npos, baked == &broken) << said;
  }
}

}  // namespace
