#include "engine/render/UiBatch.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace engine {
namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

UiBatch::UiBatch(const FontFace& regular, const FontFace& bold, const SpriteArt& art, const UiAtlas& atlas)
    : regular_(regular), bold_(bold), art_(art), atlas_(atlas) {}

const AtlasRegion& UiBatch::IconRegion(SpriteIcon icon) const {
  switch (icon) {
    case SpriteIcon::Coin: return art_.coin;
    case SpriteIcon::Lock: return art_.lock;
    case SpriteIcon::Hand: return art_.hand;
    case SpriteIcon::Ball: return art_.ball;
    case SpriteIcon::DotOn: return art_.dotOn;
    case SpriteIcon::DotOff: return art_.dotOff;
    case SpriteIcon::Special0: return art_.special[0];
    case SpriteIcon::Special1: return art_.special[1];
    case SpriteIcon::Special2: return art_.special[2];
  }
  return atlas_.White();
}

void UiBatch::Quad(const glm::mat4& m, glm::vec2 min, glm::vec2 max, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 colour,
                   glm::vec4 shape) {
  UiVertex v;
  v.color[0] = Byte(colour.x);
  v.color[1] = Byte(colour.y);
  v.color[2] = Byte(colour.z);
  v.color[3] = Byte(colour.w);
  v.shape = shape;
  const glm::vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const glm::vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  for (int i = 0; i < 4; ++i) {
    v.position = glm::vec3(m * glm::vec4(corners[i], 0.0f, 1.0f));
    v.uv = uvs[i];
    vertices_.push_back(v);
  }
}

void UiBatch::AddColoured(const glm::vec3 (&corners)[4], const glm::vec4 (&colours)[4]) {
  UiVertex v;
  v.shape = glm::vec4(static_cast<float>(UiShape::Plain), 0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 4; ++i) {
    v.position = corners[i];
    for (int k = 0; k < 4; ++k) v.color[k] = Byte(colours[i][k]);
    vertices_.push_back(v);
  }
}

void UiBatch::AddImage(const Rect& rect, const SpriteLook& look, glm::vec4 colour, float fillAmount,
                       bool preserveAspect, const glm::mat4& toOutput, float pixelsPerUnit) {
  const float fill = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
  glm::vec2 min = rect.min;
  glm::vec2 max = rect.max;
  const glm::vec2 size = max - min;
  if (!(size.x > 0.0f && size.y > 0.0f) || fill <= 0.0f || colour.w <= 0.0f) return;

  if (look.kind == SpriteKind::Icon) {
    const AtlasRegion& region = IconRegion(look.icon);
    // The icons are painted square: they keep their shape inside any rectangle.
    (void)preserveAspect;
    const float side = std::min(size.x, size.y);
    const glm::vec2 centre = (min + max) * 0.5f;
    min = centre - glm::vec2(side * 0.5f);
    max = centre + glm::vec2(side * 0.5f);
    glm::vec2 uv0(region.uv0.x, region.uv1.y);
    glm::vec2 uv1(region.uv1.x, region.uv0.y);
    // A partly filled image shows its left part.
    max.x = min.x + (max.x - min.x) * fill;
    uv1.x = uv0.x + (uv1.x - uv0.x) * fill;
    Quad(toOutput, min, max, uv0, uv1, colour, glm::vec4(static_cast<float>(UiShape::Sprite), 0.0f, 0.0f, 0.0f));
    return;
  }
  const glm::vec2 half = size * 0.5f;
  const float radius = std::min(half.x, half.y) * std::clamp(look.corner * 2.0f, 0.0f, 1.0f);
  const UiShape shape = look.kind == SpriteKind::Button ? UiShape::Button : UiShape::Panel;
  if (fill >= 1.0f && pixelsPerUnit > 0.0f && std::isfinite(pixelsPerUnit)) {
    AddBox(min, max, colour, shape, radius, pixelsPerUnit, toOutput);
    return;
  }
  // The box's own coordinates ride in uv, so the shader can round its corners at any size.
  const glm::vec2 localMin = -half;
  glm::vec2 localMax = half;
  max.x = min.x + size.x * fill;
  localMax.x = localMin.x + size.x * fill;
  Quad(toOutput, min, max, localMin, localMax, colour, glm::vec4(static_cast<float>(shape), half.x, half.y, radius));
}

void UiBatch::AddBox(glm::vec2 min, glm::vec2 max, glm::vec4 colour, UiShape shape, float radius,
                     float pixelsPerUnit, const glm::mat4& toOutput) {
  const glm::vec2 half = (max - min) * 0.5f;
  const glm::vec2 centre = (min + max) * 0.5f;
  const glm::vec4 box(static_cast<float>(shape), half.x, half.y, radius);
  // Past the corners' rounding and a few pixels in from the edge the shaders' rim, lip
  // and shine are all zero: there a box is its colour (a button's, graded from bottom to
  // top). The margins are those reaches with a pixel to spare.
  const float pixel = 1.0f / pixelsPerUnit;
  const float side = std::max(radius, 5.0f * pixel);
  const float bottom = std::max(radius, (shape == UiShape::Button ? 7.5f : 5.0f) * pixel);
  const glm::vec2 innerMin(min.x + side, min.y + bottom);
  const glm::vec2 innerMax(max.x - side, max.y - side);
  // Each part keeps its place in the box's own units, so the shader shapes it as before.
  const auto part = [&](glm::vec2 lo, glm::vec2 hi) { Quad(toOutput, lo, hi, lo - centre, hi - centre, colour, box); };
  if (!(innerMin.x < innerMax.x && innerMin.y < innerMax.y)) {
    part(min, max);
    return;
  }
  part(min, {max.x, innerMin.y});
  part({min.x, innerMax.y}, max);
  part({min.x, innerMin.y}, {innerMin.x, innerMax.y});
  part({innerMax.x, innerMin.y}, {max.x, innerMax.y});
  glm::vec4 low = colour;
  glm::vec4 high = colour;
  if (shape == UiShape::Button) {
    // The face's grade, as the button shader makes it: 0.86 at the bottom to 1.12 at the top.
    const auto grade = [&](float y) {
      const float ty = std::clamp((y - centre.y) / std::max(half.y, 1e-4f), -1.0f, 1.0f);
      const float shade = 0.86f + (1.12f - 0.86f) * (ty * 0.5f + 0.5f);
      return glm::vec4(glm::min(glm::vec3(colour) * shade, glm::vec3(1.0f)), colour.w);
    };
    low = grade(innerMin.y);
    high = grade(innerMax.y);
  }
  const glm::vec3 corners[4] = {glm::vec3(toOutput * glm::vec4(innerMin, 0.0f, 1.0f)),
                                glm::vec3(toOutput * glm::vec4(innerMax.x, innerMin.y, 0.0f, 1.0f)),
                                glm::vec3(toOutput * glm::vec4(innerMax, 0.0f, 1.0f)),
                                glm::vec3(toOutput * glm::vec4(innerMin.x, innerMax.y, 0.0f, 1.0f))};
  const glm::vec4 colours[4] = {low, low, high, high};
  AddColoured(corners, colours);
}

void UiBatch::AddText(const Text& text, const Rect& rect, glm::vec4 colour, float outlineAlpha, float pixelsPerUnit,
                      const glm::mat4& toOutput) {
  const std::string_view s = text.GetText();
  const glm::vec2 size = rect.Size();
  if (s.empty() || colour.w <= 0.0f || !(size.x > 0.0f && size.y > 0.0f) || !(text.fontSize > 0.0f)) return;
  const FontFace& face = text.bold ? bold_ : regular_;

  int lines = 1;
  float widest = 0.0f;
  for (std::size_t start = 0; start <= s.size();) {
    const std::size_t end = std::min(s.find('\n', start), s.size());
    widest = std::max(widest, face.LineWidth(s.substr(start, end - start)));
    if (end == s.size()) break;
    ++lines;
    start = end + 1;
  }
  const float lineHeight = face.LineHeight();
  // Shrink to fit: never wider than the rectangle, never taller.
  float scale = text.fontSize;
  if (widest * scale > size.x) scale = size.x / widest;
  if (static_cast<float>(lines) * lineHeight * scale > size.y) scale = size.y / (static_cast<float>(lines) * lineHeight);
  if (!(scale > 0.0f)) return;

  // Lines are centred on their capitals, which is where a label's weight sits.
  const float block = static_cast<float>(lines - 1) * lineHeight * scale + face.capHeight * scale;
  float baseline = rect.Center().y + block * 0.5f - face.capHeight * scale;
  const float displayPixels = scale * pixelsPerUnit;
  const float outlinePixels = std::clamp(displayPixels * 0.07f, 0.8f, 2.2f);
  const glm::vec4 shape(static_cast<float>(UiShape::Text), outlinePixels, outlineAlpha, 0.0f);
  // A glyph's field reaches past its ink by the bake's margin; on screen only the outline
  // and its soft edge (with a pixel or two to spare) show there, so the quad is cut in to them.
  const float margin = static_cast<float>(FontFace::kBakeMargin) / FontFace::kBakeEm * scale;
  const float inset = pixelsPerUnit > 0.0f ? std::max(margin - (outlinePixels + 2.5f) / pixelsPerUnit, 0.0f) : 0.0f;

  for (std::size_t start = 0; start <= s.size();) {
    const std::size_t end = std::min(s.find('\n', start), s.size());
    const std::string_view line = s.substr(start, end - start);
    const float width = face.LineWidth(line) * scale;
    float pen = rect.min.x;
    if (text.alignment == Text::Align::Center) pen = rect.Center().x - width * 0.5f;
    if (text.alignment == Text::Align::Right) pen = rect.max.x - width;
    char32_t previous = 0;
    for (std::size_t i = 0; i < line.size();) {
      const char32_t cp = NextCodepoint(line, i);
      pen += face.Kerning(previous, cp) * scale;
      const FontFace::Glyph& g = face.Find(cp);
      if (g.visible) {
        const glm::vec2 lo = glm::vec2(pen, baseline) + g.min * scale;
        const glm::vec2 hi = glm::vec2(pen, baseline) + g.max * scale;
        const glm::vec2 cut = glm::min(glm::vec2(inset) / glm::max(hi - lo, glm::vec2(1e-6f)), glm::vec2(0.49f));
        const glm::vec2 uvCut = (g.uv1 - g.uv0) * cut;
        Quad(toOutput, lo + (hi - lo) * cut, hi - (hi - lo) * cut, g.uv0 + uvCut, g.uv1 - uvCut, colour, shape);
      }
      pen += g.advance * scale;
      previous = cp;
    }
    if (end == s.size()) break;
    baseline -= lineHeight * scale;
    start = end + 1;
  }
}

}  // namespace engine
