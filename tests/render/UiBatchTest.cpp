// Labels are laid out from the baked faces: a label never spills out of its rectangle,
// and one that fits keeps the size it asked for.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/EmbeddedFonts.h"
#include "engine/render/FontFace.h"
#include "engine/render/SpriteArt.h"
#include "engine/render/UiBatch.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Text.h"
#include "support/PaintedFaces.h"

namespace {

// The union of the glyphs' ink (their quads less the distance-field margin).
engine::Rect Ink(const engine::UiBatch& batch, float scale) {
  const float margin = static_cast<float>(engine::FontFace::kBakeMargin) / engine::FontFace::kBakeEm * scale;
  engine::Rect ink{glm::vec2(1e9f), glm::vec2(-1e9f)};
  const auto& v = batch.Vertices();
  for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
    const glm::vec2 lo = glm::min(glm::vec2(v[q].position), glm::vec2(v[q + 2].position)) + glm::vec2(margin);
    const glm::vec2 hi = glm::max(glm::vec2(v[q].position), glm::vec2(v[q + 2].position)) - glm::vec2(margin);
    ink.min = glm::min(ink.min, lo);
    ink.max = glm::max(ink.max, hi);
  }
  return ink;
}

struct FitCase {
  const char* text;
  float fontSize;
  glm::vec2 size;
  bool shrinks;
};

constexpr FitCase kFits[] = {
    {"$120", 32.0f, {190.0f, 50.0f}, false},
    {"$2,147,483,647", 32.0f, {190.0f, 50.0f}, true},  // too wide
    {"Add Loop", 18.0f, {122.0f, 12.0f}, true},        // too tall
    {"NEW BALL!\nLEVEL 8", 34.0f, {360.0f, 50.0f}, true},
};

TEST(UiBatch, LabelsStayInsideTheirRectangles) {
  testing_support::PaintedFaces faces;
  engine::Scene scene;
  const engine::Scene::Bind bound(scene);
  engine::Text& label = scene.CreateObject("Label").AddComponent<engine::Text>();
  label.bold = true;
  for (const FitCase& c : kFits) {
    engine::UiBatch batch(faces.regular, faces.bold, faces.art, faces.atlas);
    label.SetText(c.text);
    label.fontSize = c.fontSize;
    const engine::Rect rect{-c.size * 0.5f, c.size * 0.5f};
    batch.AddText(label, rect, glm::vec4(1.0f), 0.5f, 1.0f, glm::mat4(1.0f));
    ASSERT_GT(batch.QuadCount(), 0u) << c.text;
    const engine::Rect ink = Ink(batch, c.fontSize);
    EXPECT_GE(ink.min.x, rect.min.x - 0.5f) << c.text;
    EXPECT_LE(ink.max.x, rect.max.x + 0.5f) << c.text;
    EXPECT_GE(ink.min.y, rect.min.y - 0.5f) << c.text;
    EXPECT_LE(ink.max.y, rect.max.y + 0.5f) << c.text;
    // A label shrinks only when it must; one that fits keeps the width the font gives it.
    const std::string text = c.text;
    const float fullWidth = faces.bold.LineWidth(text.substr(0, text.find('\n'))) * c.fontSize;
    if (c.shrinks) {
      EXPECT_LT(ink.Size().x, fullWidth * 0.98f) << c.text;
    } else {
      EXPECT_NEAR(ink.Size().x, fullWidth, c.fontSize * 0.2f) << c.text;
    }
  }
}

}  // namespace
