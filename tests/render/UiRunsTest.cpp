// The flat quads are put in an order with fewer changes of program that draws the same
// picture: no two quads that share a pixel trade places.
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/UiRuns.h"

namespace ui_runs_test {

using engine::UiProgram;
using engine::UiRunOrder;
using engine::UiShape;
using engine::UiVertex;

// One flat rectangle of a test picture, from its low corner to its high one. Alpha starts at 255,
// so a Plain quad is opaque unless a case lowers it.
struct Quad {
  float x0, y0, x1, y1;
  UiShape shape;
  std::uint8_t alpha = 255;
};

// Each quad becomes four vertices in a row, so quad q owns vertices 4q to 4q + 3. The tests cut
// their spans by this rule.
std::vector<UiVertex> Vertices(const std::vector<Quad>& quads) {
  std::vector<UiVertex> vertices;
  for (const Quad& q : quads) {
    UiVertex v;
    v.shape.x = static_cast<float>(q.shape);
    v.color[3] = q.alpha;
    // The corners go round the rectangle; only the position changes between them, so all four
    // carry the same shape and alpha.
    const float corners[4][2] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
    for (const auto& c : corners) {
      v.position = glm::vec3(c[0], c[1], 0.0f);
      vertices.push_back(v);
    }
  }
  return vertices;
}

// Both quads grow by the margin, so a gap of up to twice the margin still counts. With margin 1,
// quads ending at 10 and starting at 10.5 overlap, since 9.5 <= 11; ends at 100 and 200 do not,
// since 199 > 101.
bool Overlap(const Quad& a, const Quad& b, float margin) {
  return a.x0 - margin <= b.x1 + margin && b.x0 - margin <= a.x1 + margin && a.y0 - margin <= b.y1 + margin &&
         b.y0 - margin <= a.y1 + margin;
}

TEST(UiRunsTest, ProgramOfAQuad) {
  const std::vector<UiVertex> v = Vertices({{0, 0, 1, 1, UiShape::Sprite},
                                            {0, 0, 1, 1, UiShape::Text},
                                            {0, 0, 1, 1, UiShape::Panel},
                                            {0, 0, 1, 1, UiShape::Button},
                                            {0, 0, 1, 1, UiShape::Plain},
                                            {0, 0, 1, 1, UiShape::Plain, 254}});
  // Sprite and Text share a program, as do Panel and Button, so neighbours of these kinds do not
  // break a run. For Plain, alpha 254 is already enough to leave the opaque program.
  const UiProgram expected[] = {engine::kUiAtlas, engine::kUiAtlas, engine::kUiBox,
                                engine::kUiBox,   engine::kUiOpaquePlain, engine::kUiPlain};
  for (std::size_t q = 0; q < std::size(expected); ++q)
    EXPECT_EQ(engine::UiProgramOf(std::span<const UiVertex>(v).subspan(q * 4, 4)), expected[q]) << q;
}

TEST(UiRunsTest, GathersQuadsThatShareNoPixel) {
  struct Case {
    const char* what;
    std::vector<Quad> quads;
    std::size_t runs;
  };
  // The run counts are exact. In the first case box and atlas quads alternate, six runs as given;
  // drawing the three buttons and then the three labels leaves two. In the last case the outer
  // texts are clear of each other, but each overlaps the panel between them, so they cannot be
  // gathered.
  const Case cases[] = {
      {"buttons with labels, side by side",
       {{0, 0, 100, 40, UiShape::Button},
        {10, 10, 90, 30, UiShape::Text},
        {200, 0, 300, 40, UiShape::Button},
        {210, 10, 290, 30, UiShape::Text},
        {400, 0, 500, 40, UiShape::Button},
        {410, 10, 490, 30, UiShape::Text}},
       2},
      {"a panel, a label on it, a panel over the label: nothing may move",
       {{0, 0, 100, 100, UiShape::Panel}, {10, 10, 90, 30, UiShape::Text}, {20, 20, 80, 80, UiShape::Panel}},
       3},
      {"a panel's border and its opaque middle, then its label",
       {{0, 0, 100, 100, UiShape::Panel},
        {5, 5, 95, 95, UiShape::Plain},
        {10, 10, 90, 30, UiShape::Text},
        {200, 0, 300, 100, UiShape::Panel},
        {205, 5, 295, 95, UiShape::Plain},
        {210, 10, 290, 30, UiShape::Text}},
       3},
      {"opaque and see-through plain quads are runs of their own",
       {{0, 0, 10, 10, UiShape::Plain}, {20, 0, 30, 10, UiShape::Plain, 128}, {40, 0, 50, 10, UiShape::Plain}},
       2},
      {"quads closer than the margin count as overlapping",
       {{0, 0, 10, 10, UiShape::Text}, {10.5f, 0, 20, 10, UiShape::Panel}, {21, 0, 30, 10, UiShape::Text}},
       3},
  };
  constexpr float kMargin = 1.0f;
  // One order object serves every case, so a result left over from a longer list would show up in
  // a shorter one.
  UiRunOrder order;
  for (const Case& c : cases) {
    const std::vector<UiVertex> vertices = Vertices(c.quads);
    order.Make(vertices, kMargin);
    const std::vector<std::size_t>& o = order.Order();
    ASSERT_EQ(o.size(), c.quads.size()) << c.what;
    // The inverse of the order: o[i] is the quad drawn i-th, place[q] is when quad q is drawn. For
    // the order 0, 2, 4, 1, 3, 5, place[1] is 3.
    std::vector<std::size_t> place(o.size());
    for (std::size_t i = 0; i < o.size(); ++i) place[o[i]] = i;
    for (std::size_t a = 0; a < c.quads.size(); ++a) {
      EXPECT_LT(o[a], c.quads.size()) << c.what;
      for (std::size_t b = a + 1; b < c.quads.size(); ++b) {
        if (Overlap(c.quads[a], c.quads[b], kMargin)) {
          EXPECT_LT(place[a], place[b]) << c.what << ": quads " << a << " and " << b << " traded places";
        }
      }
    }
    // A run starts at the first quad and wherever the program differs from that of the quad drawn
    // just before.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
      const auto program = [&](std::size_t k) {
        return engine::UiProgramOf(std::span<const UiVertex>(vertices).subspan(o[k] * 4, 4));
      };
      if (i == 0 || program(i) != program(i - 1)) ++runs;
    }
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

}  // namespace ui_runs_test
