// The HUD's texture is drawn again only where its quads changed, and laid over the frame
// in rectangles that hold every HUD pixel once; what a plain opaque quad hides is told
// apart, so nothing under it need be drawn.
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

long Area(const std::vector<HudCache::Box>& boxes) {
  long area = 0;
  for (const HudCache::Box& b : boxes) area += static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0);
  return area;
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

TEST(HudCacheTest, CoverHoldsEveryQuadOnceAndKnowsWhatIsHidden) {
  HudCache cache;
  // Several looks in turn: the cover is made again each time, never added to.
  for (int glyphs : {5, 6, 3, 5}) {
    cache.Update(Hud(glyphs), kHudWidth, kHudHeight, 1.0f);
    std::vector<HudCache::Box> all = cache.Cover();
    all.insert(all.end(), cache.OpaqueCover().begin(), cache.OpaqueCover().end());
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

  // The opaque plain quad hides the tiles wholly inside it, and only those; the
  // see-through panel and the button's rounded face hide nothing.
  const int tile = HudCache::kTile;
  for (int r = 0; r < kHudHeight / tile; ++r)
    for (int c = 0; c < kHudWidth / tile; ++c) {
      const bool inside = c * tile >= 40 && (c + 1) * tile <= 240 && r * tile >= 40 && (r + 1) * tile <= 100;
      EXPECT_EQ(cache.Opaque(c, r), inside) << c << "," << r;
    }
  EXPECT_EQ(Area(cache.OpaqueCover()), 200L * 56);

  // What is left of an area once the hidden tiles are taken out: everything else, once.
  const HudCache::Box area{30, 30, 200, 300};
  std::vector<HudCache::Box> open;
  cache.Uncovered(area, open);
  const std::vector<int> counts = Counts(open);
  for (int y = 0; y < kHudHeight; ++y)
    for (int x = 0; x < kHudWidth; ++x) {
      const bool inArea = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
      const bool hidden = cache.Opaque(x / tile, y / tile);
      ASSERT_EQ(counts[static_cast<std::size_t>(y * kHudWidth + x)], inArea && !hidden ? 1 : 0) << x << "," << y;
    }

  // A plain quad not quite opaque hides nothing.
  std::vector<UiVertex> faint;
  AddQuad(faint, 40, 40, 240, 100, UiShape::Plain, 254);
  cache.Update(faint, kHudWidth, kHudHeight, 1.0f);
  EXPECT_TRUE(cache.OpaqueCover().empty());
}

}  // namespace hud_cache_test
