/*
 * Paints the UI icons in code and copies them into the atlas. A shape is a signed distance in
 * design units (Disc, Box, Capsule, Star); a Painter turns it into pixel coverage and lays the
 * colour over what is already there, so later fills hide earlier ones. Many outlines are the same
 * shape grown a little and painted first in a dark colour. PaintSprites drives it: it allocates
 * the regions, gives each icon its own blank Painter, runs the matching Paint function and then
 * stores the result.
 */
#include "engine/render/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {
namespace {

// Shapes are laid out on a 128-unit square; icons are stored smaller than that.
constexpr float kDesign = 128.0f;
constexpr int kIcon = 96;
constexpr int kBall = 128;
constexpr int kDot = 48;

// A square of premultiplied colour that shapes are laid over, one signed distance
// (negative inside) at a time, antialiased over a pixel. Shapes are drawn in design
// units, the same whatever size the icon is stored at.
class Painter {
 public:
  Painter(int size, float design)
      : size_(size), unit_(design / static_cast<float>(size)), pixels_(static_cast<std::size_t>(size) * size, glm::vec4(0.0f)) {}

  // The distance is sampled at pixel centres and must be in design units, since it is divided by
  // the size of a pixel. Coverage is 0.5 on the edge, 1 from half a pixel inside and 0 from half a
  // pixel outside. The colour is straight, not premultiplied, and is also asked for points just
  // outside the shape, so it must cope with those.
  template <class Distance, class Colour>
  void Fill(Distance distance, Colour colour) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const glm::vec2 p = glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) * unit_;
        const float coverage = std::clamp(0.5f - distance(p) / unit_, 0.0f, 1.0f);
        if (coverage <= 0.0f) continue;
        const glm::vec4 c = colour(p);
        const float a = c.w * coverage;
        glm::vec4& dst = pixels_[static_cast<std::size_t>(y) * size_ + x];
        // Source over destination: black at a = 0.5 on opaque white gives colour 0 + 1 * 0.5 and
        // alpha 0.5 + 1 * 0.5, a mid grey that is still opaque.
        dst = glm::vec4(glm::vec3(c) * a, a) + dst * (1.0f - a);
      }
  }
  template <class Distance>
  void Fill(Distance distance, glm::vec4 colour) {
    Fill(distance, [colour](glm::vec2) { return colour; });
  }

  // Design units per stored pixel.
  float Unit() const { return unit_; }

  // The region must have been allocated at this painter's size, because the loops run over size_
  // and not over the region's own width and height.
  void Store(UiAtlas& atlas, const AtlasRegion& region) const {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const glm::vec4 c = pixels_[static_cast<std::size_t>(y) * size_ + x];
        std::uint8_t* out = atlas.Pixel(region.x + x, region.y + y);
        // The atlas gets straight alpha, so the premultiplication is divided out. An empty pixel
        // has nothing to divide by and becomes white with alpha 0, so blending it with a neighbour
        // does not darken the edge.
        const glm::vec3 straight = c.w > 0.0f ? glm::vec3(c) / c.w : glm::vec3(1.0f);
        for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(std::lround(std::clamp(straight[k], 0.0f, 1.0f) * 255.0f));
        out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(c.w, 0.0f, 1.0f) * 255.0f));
      }
  }

 private:
  int size_;
  float unit_;
  std::vector<glm::vec4> pixels_;
};

float Disc(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// half reaches to the outer edge, rounding included. With half (42, 32) and radius 10, the point
// 42 to the right of the centre has q = (10, -22), so the result is 10 + 0 - 10 = 0, right on the
// edge.
float Box(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
  const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Distance to the nearest point of the segment, less the radius. The ends must differ, as the
// projection divides by the squared length between them.
float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
  const glm::vec2 pa = p - a;
  const glm::vec2 ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - radius;
}

glm::vec4 Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

void PaintCoin(Painter& paint, const FontFace& bold) {
  const glm::vec2 c(64.0f);
  paint.Fill([&](glm::vec2 p) { return Disc(p, c, 61.0f); }, Grey(0.42f));
  paint.Fill([&](glm::vec2 p) { return Disc(p, c, 57.0f); }, Grey(0.82f));
  // The face darkens along the diagonal: 1.0 where x + y is 64 or less, 0.93 at the centre, 0.86
  // from x + y = 192 on.
  paint.Fill([&](glm::vec2 p) { return Disc(p, c, 47.0f); },
             [&](glm::vec2 p) { return Grey(1.0f - 0.14f * glm::clamp((p.x + p.y - 64.0f) / 128.0f, 0.0f, 1.0f)); });
  // The dollar sign, pressed into the face: a dark cut with a bright lower edge.
  int w = 0;
  int h = 0;
  int left = 0;
  int top = 0;
  // The glyph comes as w by h bytes, row by row, and each is treated as one design unit wide. left
  // and top are not used, since the bitmap itself is centred on the coin.
  const std::vector<std::uint8_t> sign = bold.Coverage('$', 82.0f, w, h, left, top);
  if (!sign.empty()) {
    const glm::vec2 origin = c - glm::vec2(static_cast<float>(w), static_cast<float>(h)) * 0.5f;
    const auto at = [&](glm::vec2 p, glm::vec2 shift) {
      // floor has to come before the conversion to int: -0.5 must become -1 and be rejected, while
      // plain truncation would make it 0 and smear the first row and column outwards.
      const glm::ivec2 q(glm::floor(p - origin - shift));
      if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) return 0.0f;
      return static_cast<float>(sign[static_cast<std::size_t>(q.y) * w + q.x]) / 255.0f;
    };
    // Coverage as a distance in design units, so the sign keeps its own antialiasing.
    const float unit = paint.Unit();
    // Fill computes 0.5 - d / unit, so this distance gives back exactly the glyph's coverage. The
    // bright copy, moved right and down, goes first; the dark one then covers all but its lower
    // right rim.
    paint.Fill([&](glm::vec2 p) { return (0.5f - at(p, {1.5f, 2.0f})) * unit; }, Grey(1.0f, 0.9f));
    paint.Fill([&](glm::vec2 p) { return (0.5f - at(p, {0.0f, 0.0f})) * unit; }, Grey(0.6f));
  }
  paint.Fill([&](glm::vec2 p) { return Capsule(p, {38.0f, 40.0f}, {46.0f, 32.0f}, 5.0f); }, Grey(1.0f, 0.7f));
}

void PaintLock(Painter& paint) {
  const glm::vec2 hoop(64.0f, 50.0f);
  // The ring has a middle radius of 25 and a half width of 6. At the hoop's own height the length
  // is just |x|, so ring and legs agree there and join without a seam.
  const auto shackle = [&](glm::vec2 p, float grow) {
    const float ring = std::abs(glm::length(p - hoop) - 25.0f) - 6.0f - grow;
    // The lower half of the ring becomes the two legs that go down into the body.
    if (p.y > hoop.y) {
      const float legs = std::abs(std::abs(p.x - hoop.x) - 25.0f) - 6.0f - grow;
      // The legs stop at y = 80, which is inside the body (y from 58 to 122). This end does not
      // grow with the outline, and the body hides it.
      return std::max(legs, p.y - 80.0f);
    }
    return ring;
  };
  const auto body = [](glm::vec2 p, float grow) { return Box(p, {64.0f, 90.0f}, {42.0f + grow, 32.0f + grow}, 10.0f + grow); };
  const glm::vec4 outline(0.16f, 0.13f, 0.1f, 1.0f);
  paint.Fill([&](glm::vec2 p) { return shackle(p, 3.5f); }, outline);
  paint.Fill([&](glm::vec2 p) { return shackle(p, 0.0f); },
             [](glm::vec2 p) { return glm::vec4(glm::vec3(0.86f, 0.88f, 0.93f) - 0.2f * (p.x / 128.0f), 1.0f); });
  // The body must follow the finished shackle, so that it and its outline cover the ends of the
  // legs.
  paint.Fill([&](glm::vec2 p) { return body(p, 3.5f); }, outline);
  paint.Fill([&](glm::vec2 p) { return body(p, 0.0f); }, [](glm::vec2 p) {
    // Runs from 0 at the body's top edge, y = 58, to 1 at its bottom, 58 + 64 = 122.
    const float t = glm::clamp((p.y - 58.0f) / 64.0f, 0.0f, 1.0f);
    return glm::vec4(glm::mix(glm::vec3(1.0f, 0.86f, 0.32f), glm::vec3(0.93f, 0.6f, 0.1f), t), 1.0f);
  });
  paint.Fill([](glm::vec2 p) { return Box(p, {64.0f, 68.0f}, {36.0f, 3.0f}, 3.0f); }, glm::vec4(1.0f, 0.95f, 0.7f, 0.6f));
  // The smaller of two distances is their union: a disc with a slot below it makes the keyhole.
  paint.Fill([](glm::vec2 p) { return std::min(Disc(p, {64.0f, 86.0f}, 8.0f), Box(p, {64.0f, 100.0f}, {3.5f, 10.0f}, 2.0f)); },
             glm::vec4(0.3f, 0.18f, 0.05f, 1.0f));
}

void PaintHand(Painter& paint) {
  // A white glove pointing up, the way tutorial hands point at a button.
  const auto glove = [](glm::vec2 p, float grow) {
    // The parts overlap and are joined by min, so growing each one by the same amount gives a
    // single outline around the whole glove, with no lines where they meet.
    float d = Capsule(p, {56.0f, 16.0f}, {56.0f, 66.0f}, 11.0f + grow);
    d = std::min(d, Box(p, {72.0f, 86.0f}, {27.0f + grow, 24.0f + grow}, 16.0f + grow));
    d = std::min(d, Disc(p, {77.0f, 64.0f}, 11.0f + grow));
    d = std::min(d, Disc(p, {94.0f, 70.0f}, 10.0f + grow));
    d = std::min(d, Capsule(p, {47.0f, 92.0f}, {33.0f, 72.0f}, 9.5f + grow));
    return d;
  };
  // Grown by 4, the cuff ends at 115 + 9 + 4 = 128, the very edge of the design square; moving it
  // lower would cut its outline off.
  const auto cuff = [](glm::vec2 p, float grow) { return Box(p, {74.0f, 115.0f}, {25.0f + grow, 9.0f + grow}, 4.0f + grow); };
  const glm::vec4 outline(0.1f, 0.1f, 0.16f, 1.0f);
  // One fill outlines glove and cuff together, so no dark line separates them. The cuff is painted
  // last and covers the bottom of the palm, which reaches y = 110 while the cuff starts at 106.
  paint.Fill([&](glm::vec2 p) { return std::min(glove(p, 4.0f), cuff(p, 4.0f)); }, outline);
  paint.Fill([&](glm::vec2 p) { return glove(p, 0.0f); },
             [](glm::vec2 p) { return Grey(1.0f - 0.16f * glm::clamp((p.x - 40.0f) / 70.0f, 0.0f, 1.0f)); });
  // Creases between the folded fingers.
  paint.Fill([](glm::vec2 p) { return Capsule(p, {70.0f, 74.0f}, {70.0f, 82.0f}, 1.6f); }, Grey(0.55f));
  paint.Fill([](glm::vec2 p) { return Capsule(p, {86.0f, 78.0f}, {86.0f, 86.0f}, 1.6f); }, Grey(0.55f));
  paint.Fill([&](glm::vec2 p) { return cuff(p, 0.0f); }, glm::vec4(0.3f, 0.62f, 1.0f, 1.0f));
}

void PaintBall(Painter& paint) {
  const glm::vec2 c(64.0f);
  const float r = 60.0f;
  const glm::vec3 light = glm::normalize(glm::vec3(-0.45f, 0.6f, 0.66f));
  paint.Fill([&](glm::vec2 p) { return Disc(p, c, r); }, [&](glm::vec2 p) {
    const glm::vec2 q = (p - c) / r;
    const float z2 = 1.0f - glm::dot(q, q);
    // The normal of a unit sphere seen from the front. y is flipped because design y grows
    // downwards and the light is given with y up. Edge pixels can lie just outside the disc, where
    // z2 is negative and the square root would give NaN.
    const glm::vec3 n(q.x, -q.y, std::sqrt(std::max(z2, 0.0f)));
    const float diffuse = std::max(glm::dot(n, light), 0.0f);
    // Halfway between the light and the viewer, who looks straight along z; the highlight peaks
    // where the normal points this way.
    const glm::vec3 half = glm::normalize(light + glm::vec3(0.0f, 0.0f, 1.0f));
    const float shine = std::pow(std::max(glm::dot(n, half), 0.0f), 40.0f);
    // The 0.38 keeps the unlit side visible. At the centre diffuse is about 0.66 and shine almost
    // nothing, giving roughly 0.80; near the highlight the sum passes 1 and is capped.
    const float v = std::min(0.38f + 0.62f * diffuse + 0.5f * shine, 1.0f);
    return Grey(v);
  });
  // The absolute value of a distance, less a half width, is a ring: here from 57.5 to 60.5,
  // straddling the ball's edge at 60.
  paint.Fill([&](glm::vec2 p) { return std::abs(Disc(p, c, r - 1.0f)) - 1.5f; }, Grey(0.25f, 0.6f));
}

// Both painters must have a design size of 64, as the centre is at 32.
void PaintDots(Painter& on, Painter& off) {
  const glm::vec2 c(32.0f);
  on.Fill([&](glm::vec2 p) { return Disc(p, c, 30.0f); }, Grey(0.35f));
  on.Fill([&](glm::vec2 p) { return Disc(p, c, 25.0f); }, Grey(1.0f));
  off.Fill([&](glm::vec2 p) { return Disc(p, c, 26.0f); }, Grey(1.0f, 0.18f));
  off.Fill([&](glm::vec2 p) { return std::abs(Disc(p, c, 26.0f)) - 3.5f; }, Grey(0.85f, 0.8f));
}

// A five-pointed star of outer radius r pointing up, its notches at inner × r from the
// centre (design y grows downwards).
float Star(glm::vec2 p, glm::vec2 centre, float r, float inner) {
  // The normals of two fold lines, made of the cosine and sine of 36 degrees. With the mirror in x
  // they fold the plane until one edge of the star stands for all ten.
  const glm::vec2 k1(0.809016994f, -0.587785252f);
  const glm::vec2 k2(-k1.x, k1.y);
  glm::vec2 q = p - centre;
  q.y = -q.y;
  q.x = std::abs(q.x);
  // Reflects q only when it lies on the far side of the fold line; the max leaves the other points
  // where they are.
  q -= 2.0f * std::max(glm::dot(k1, q), 0.0f) * k1;
  q -= 2.0f * std::max(glm::dot(k2, q), 0.0f) * k2;
  q.x = std::abs(q.x);
  q.y -= r;
  // The edge from a tip to its neighbouring notch, for a star of radius 1. q is not scaled down,
  // so h runs up to r instead of 1.
  const glm::vec2 ba = inner * glm::vec2(-k1.y, k1.x) - glm::vec2(0.0f, 1.0f);
  const float h = std::clamp(glm::dot(q, ba) / glm::dot(ba, ba), 0.0f, r);
  // The sign of the cross product tells the side of the edge. At the star's centre q is (0, -r)
  // and side comes out negative, which means inside.
  const float side = q.y * ba.x - q.x * ba.y;
  return glm::length(q - ba * h) * (side > 0.0f ? 1.0f : -1.0f);
}

// The special ball of each map on the offer button: a shining ball in that map's colour
// with a star on it, shaped as the map's balls are (a ball, a slime drop, a fruit).
void PaintSpecial(Painter& paint, int map) {
  constexpr glm::vec3 kColours[] = {{1.0f, 0.8f, 0.1f}, {0.62f, 0.95f, 0.2f}, {1.0f, 0.36f, 0.55f}};
  // The clamp keeps the index inside the three colours; a fourth map would repeat the last one
  // until a colour is added.
  const glm::vec3 base = kColours[std::clamp(map, 0, 2)];
  const glm::vec2 c(64.0f, 70.0f);
  const float r = 46.0f;
  const auto body = [&](glm::vec2 p, float grow) {
    float d = Disc(p, c, r + grow);
    // The slime drop has a point on top; the fruit a stalk and a leaf.
    if (map == 1) d = std::min(d, Capsule(p, {64.0f, 12.0f}, {64.0f, 40.0f}, 8.0f + grow));
    return d;
  };
  const glm::vec4 outline(0.18f, 0.1f, 0.05f, 1.0f);
  // Stalk and leaf come before the body, which then covers the foot of the stalk. The leaf's dark
  // edge is a wider capsule under the green one.
  if (map == 2) {
    paint.Fill([](glm::vec2 p) { return Capsule(p, {64.0f, 30.0f}, {70.0f, 10.0f}, 5.0f); }, outline);
    paint.Fill([](glm::vec2 p) { return Capsule(p, {70.0f, 20.0f}, {96.0f, 12.0f}, 8.5f); }, glm::vec4(0.1f, 0.35f, 0.1f, 1.0f));
    paint.Fill([](glm::vec2 p) { return Capsule(p, {71.0f, 20.0f}, {94.0f, 13.0f}, 5.5f); }, glm::vec4(0.3f, 0.8f, 0.3f, 1.0f));
  }
  paint.Fill([&](glm::vec2 p) { return body(p, 4.0f); }, outline);
  const glm::vec3 light = glm::normalize(glm::vec3(-0.45f, 0.6f, 0.66f));
  paint.Fill([&](glm::vec2 p) { return body(p, 0.0f); }, [&](glm::vec2 p) {
    const glm::vec2 q = (p - c) / r;
    // The slime's point lies outside the disc the normal is built from: at y = 12, q.y is -1.26
    // and 1 - dot is about -0.59. The floor of 0.05 keeps the root real, and normalize restores
    // the length this changes.
    const glm::vec3 n = glm::normalize(glm::vec3(q.x, -q.y, std::sqrt(std::max(1.0f - glm::dot(q, q), 0.05f))));
    const float diffuse = std::max(glm::dot(n, light), 0.0f);
    const float shine = std::pow(std::max(glm::dot(n, glm::normalize(light + glm::vec3(0.0f, 0.0f, 1.0f))), 0.0f), 30.0f);
    return glm::vec4(glm::min(base * (0.45f + 0.65f * diffuse) + glm::vec3(0.6f * shine), glm::vec3(1.0f)), 1.0f);
  });
  // Taking 3 off the distance widens the star evenly by 3 units and rounds its tips.
  paint.Fill([&](glm::vec2 p) { return Star(p, c + glm::vec2(0.0f, 3.0f), 27.0f, 0.45f) - 3.0f; }, outline);
  paint.Fill([&](glm::vec2 p) { return Star(p, c + glm::vec2(0.0f, 3.0f), 27.0f, 0.45f); }, glm::vec4(1.0f, 1.0f, 0.94f, 1.0f));
  // Two sparkles beside it.
  paint.Fill([](glm::vec2 p) { return Star(p, {108.0f, 26.0f}, 14.0f, 0.3f); }, glm::vec4(1.0f, 1.0f, 1.0f, 0.95f));
  paint.Fill([](glm::vec2 p) { return Star(p, {20.0f, 110.0f}, 10.0f, 0.3f); }, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
}

}  // namespace

bool PaintSprites(UiAtlas& atlas, const FontFace& bold, SpriteArt& out) {
  // The popup shows a ball at 150 units, so the ball keeps more pixels than the rest.
  if (!atlas.Allocate(kBall, kBall, out.ball) || !atlas.Allocate(kIcon, kIcon, out.coin) ||
      !atlas.Allocate(kIcon, kIcon, out.lock) || !atlas.Allocate(kIcon, kIcon, out.hand) ||
      !atlas.Allocate(kDot, kDot, out.dotOn) || !atlas.Allocate(kDot, kDot, out.dotOff))
    return false;
  // Each special icon is allocated and stored in turn, so when one finds no room the earlier ones
  // are already in the atlas.
  for (int m = 0; m < kSpecialIcons; ++m) {
    if (!atlas.Allocate(kIcon, kIcon, out.special[m])) return false;
    Painter special(kIcon, kDesign);
    PaintSpecial(special, m);
    special.Store(atlas, out.special[m]);
  }
  Painter coin(kIcon, kDesign);
  PaintCoin(coin, bold);
  coin.Store(atlas, out.coin);
  Painter lock(kIcon, kDesign);
  PaintLock(lock);
  lock.Store(atlas, out.lock);
  Painter hand(kIcon, kDesign);
  PaintHand(hand);
  hand.Store(atlas, out.hand);
  Painter ball(kBall, kDesign);
  PaintBall(ball);
  ball.Store(atlas, out.ball);
  // Half the design size on half the pixels: 64 / 48 is the same scale as 128 / 96, so the dots'
  // edges are as soft as the icons'.
  Painter on(kDot, kDesign / 2.0f);
  Painter off(kDot, kDesign / 2.0f);
  PaintDots(on, off);
  on.Store(atlas, out.dotOn);
  off.Store(atlas, out.dotOff);
  return true;
}

}  // namespace engine
