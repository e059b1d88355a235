// The HUD's texture is drawn again only where its quads changed, and laid over the frame
// in rectangles that hold every HUD pixel once.
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/HudCache.h"

namespace hud_cache_test {

using engine::HudCache;
using engine::UiShape;
using engine::UiVertex;

constexpr int kHudWidth = 540;
constexpr int kHudHeight = 960;

void AddQuad(std::vector<UiVertex>& quads, float x0, float y0, float x1, float y1, UiShape shape = UiShape::Sprite,
             std::uint8_t alpha = 255) {
  UiVertex v;
  v.shape.x = static_cast<float>(shape);
  v.color[3] = alpha;
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const auto& c : corners) {
    v.position = glm::vec3(c[0], c[1], 0.0f);
    quads.push_back(v);
  }
}

bool Holds(const HudCache::Box& box, int x0, int y0, int x1, int y1) {
  return box.x0 <= x0 && box.y0 <= y0 && box.x1 >= x1 && box.y1 >= y1;
}

bool Meets(const HudCache::Box& box, int x0, int y0, int x1, int y1) {
  return box.x0 < x1 && x0 < box.x1 && box.y0 < y1 && y0 < box.y1;
}

// Every pixel of the window counted by how many boxes hold it.
std::vector<int> Counts(const std::vector<HudCache::Box>& boxes) {
  std::vector<int> counts(kHudWidth * kHudHeight, 0);
  for (const HudCache::Box& b : boxes)
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) ++counts[static_cast<std::size_t>(y * kHudWidth + x)];
  return counts;
}

// A top bar of a panel and a label of five glyphs, and a button far below it.
std::vector<UiVertex> Hud(int glyphs = 5, std::uint8_t glyphAlpha = 255) {
  std::vector<UiVertex> quads;
  AddQuad(quads, 100, 880, 440, 950, UiShape::Panel, 200);
  for (int g = 0; g < glyphs; ++g) {
    const float x = 200.0f + 20.0f * static_cast<float>(g);
    AddQuad(quads, x, 900, x + 18, 930, UiShape::Text, glyphAlpha);
  }
  AddQuad(quads, 20, 20, 260, 120, UiShape::Button, 255);
  AddQuad(quads, 40, 40, 240, 100, UiShape::Plain, 255);
  return quads;
}

TEST(HudCacheTest, RedrawsOnlyWhereQuadsChanged) {
  HudCache cache;
  ASSERT_TRUE(cache.Update(Hud(), kHudWidth, kHudHeight, 1.0f));
  ASSERT_EQ(cache.Redraws().size(), 1u);
  EXPECT_TRUE(Holds(cache.Redraws()[0], 0, 0, kHudWidth, kHudHeight)) << "the first look draws everything";

  EXPECT_FALSE(cache.Update(Hud(), kHudWidth, kHudHeight, 1.0f));
  EXPECT_TRUE(cache.Redraws().empty()) << "nothing changed, nothing drawn";

  struct Case {
    const char* what;
    std::vector<UiVertex> hud;
    int x0, y0, x1, y1;  // what must be drawn again
  };
  const Case cases[] = {
      {"a glyph's colour", Hud(5, 128), 200, 900, 298, 930},
      {"a glyph more", Hud(6), 300, 900, 318, 930},
      {"a glyph fewer", Hud(4), 280, 900, 298, 930},
  };
  for (const Case& c : cases) {
    cache.Update(Hud(), kHudWidth, kHudHeight, 1.0f);
    ASSERT_TRUE(cache.Update(c.hud, kHudWidth, kHudHeight, 1.0f)) << c.what;
    bool held = false;
    for (const HudCache::Box& box : cache.Redraws()) {
      held = held || Holds(box, c.x0, c.y0, c.x1, c.y1);
      EXPECT_FALSE(Meets(box, 20, 20, 260, 120)) << c.what << ": the button far below is left alone";
    }
    EXPECT_TRUE(held) << c.what;
  }

  // A new size draws everything again.
  ASSERT_TRUE(cache.Update(Hud(), 600, 1000, 1.0f));
  ASSERT_EQ(cache.Redraws().size(), 1u);
  EXPECT_TRUE(Holds(cache.Redraws()[0], 0, 0, 600, 1000));
}

TEST(HudCacheTest, CoverHoldsEveryQuadOnce) {
  HudCache cache;
  // Several looks in turn: the cover is made again each time, never added to.
  for (int glyphs : {5, 6, 3, 5}) {
    cache.Update(Hud(glyphs), kHudWidth, kHudHeight, 1.0f);
    const std::vector<HudCache::Box>& all = cache.Cover();
    const std::vector<int> counts = Counts(all);
    for (int y = 0; y < kHudHeight; ++y)
      for (int x = 0; x < kHudWidth; ++x) ASSERT_LE(counts[static_cast<std::size_t>(y * kHudWidth + x)], 1) << x << "," << y;
    const auto everywhere = [&](int x0, int y0, int x1, int y1) {
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (counts[static_cast<std::size_t>(y * kHudWidth + x)] != 1) return false;
      return true;
    };
    EXPECT_TRUE(everywhere(100, 880, 440, 950));
    EXPECT_TRUE(everywhere(20, 20, 260, 120));
    EXPECT_EQ(Counts(all)[static_cast<std::size_t>(500 * kHudWidth + 300)], 0) << "the empty middle is not laid over";
  }
}

// The cover cut by a mask of tiles: the two parts hold every cover pixel once, and the
// marked part only pixels of marked tiles.
TEST(HudCacheTest, SplitCoverByTilesKeepsEveryCoverPixelOnce) {
  HudCache cache;
  cache.Update(Hud(5), kHudWidth, kHudHeight, 1.0f);
  const int columns = cache.Columns();
  std::vector<unsigned char> marks(static_cast<std::size_t>(columns * cache.Rows()), 0);
  for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = (i % 3 == 0 || i % 7 == 0) ? 1 : 0;
  std::vector<HudCache::Box> marked;
  std::vector<HudCache::Box> unmarked;
  cache.SplitCover(marks, marked, &unmarked);
  ASSERT_FALSE(marked.empty());
  ASSERT_FALSE(unmarked.empty());
  const std::vector<int> cover = Counts(cache.Cover());
  std::vector<HudCache::Box> both = marked;
  both.insert(both.end(), unmarked.begin(), unmarked.end());
  const std::vector<int> parts = Counts(both);
  const std::vector<int> inMarked = Counts(marked);
  for (int y = 0; y < kHudHeight; ++y)
    for (int x = 0; x < kHudWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * kHudWidth + x);
      ASSERT_EQ(parts[i], cover[i]) << x << "," << y;
      const auto tile = static_cast<std::size_t>((y / HudCache::kTile) * columns + x / HudCache::kTile);
      if (inMarked[i] > 0) {
        ASSERT_EQ(marks[tile], 1) << x << "," << y;
      }
    }
}

}  // namespace hud_cache_test
