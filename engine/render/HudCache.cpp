#include "engine/render/HudCache.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Same(const UiVertex& a, const UiVertex& b) {
  return a.position == b.position && a.uv == b.uv && a.shape == b.shape && a.color[0] == b.color[0] &&
         a.color[1] == b.color[1] && a.color[2] == b.color[2] && a.color[3] == b.color[3];
}

bool SameQuad(std::span<const UiVertex> a, std::size_t qa, std::span<const UiVertex> b, std::size_t qb) {
  for (std::size_t c = 0; c < 4; ++c)
    if (!Same(a[qa * 4 + c], b[qb * 4 + c])) return false;
  return true;
}

// Whether two boxes overlap or lie within a tile of each other (drawing them as one
// costs less than drawing the HUD twice).
bool Near(const HudCache::Box& a, const HudCache::Box& b) {
  constexpr int kGap = HudCache::kTile;
  return a.x0 <= b.x1 + kGap && b.x0 <= a.x1 + kGap && a.y0 <= b.y1 + kGap && b.y0 <= a.y1 + kGap;
}

HudCache::Box Union(const HudCache::Box& a, const HudCache::Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

bool HudCache::Touches(std::span<const UiVertex> quad, const Box& box, float pixelsPerUnit) {
  float x0 = quad[0].position.x;
  float x1 = x0;
  float y0 = quad[0].position.y;
  float y1 = y0;
  for (const UiVertex& v : quad.first(4)) {
    x0 = std::min(x0, v.position.x);
    x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y);
    y1 = std::max(y1, v.position.y);
  }
  return x1 * pixelsPerUnit >= static_cast<float>(box.x0) && x0 * pixelsPerUnit <= static_cast<float>(box.x1) &&
         y1 * pixelsPerUnit >= static_cast<float>(box.y0) && y0 * pixelsPerUnit <= static_cast<float>(box.y1);
}

bool HudCache::Update(std::span<const UiVertex> hud, int width, int height, float pixelsPerUnit) {
  redraws_.clear();
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = 1.0f;
  const std::size_t quads = hud.size() / 4;
  hud = hud.first(quads * 4);
  const std::span<const UiVertex> old(drawn_);
  const std::size_t oldQuads = old.size() / 4;
  if (!valid_ || width != width_ || height != height_ || pixelsPerUnit != pixelsPerUnit_) {
    width_ = width;
    height_ = height;
    pixelsPerUnit_ = pixelsPerUnit;
    redraws_.push_back(Box{0, 0, width, height});
  } else {
    std::size_t prefix = 0;
    while (prefix < quads && prefix < oldQuads && SameQuad(hud, prefix, old, prefix)) ++prefix;
    if (prefix == quads && quads == oldQuads) return false;
    std::size_t suffix = 0;
    while (prefix + suffix < quads && prefix + suffix < oldQuads &&
           SameQuad(hud, quads - 1 - suffix, old, oldQuads - 1 - suffix))
      ++suffix;
    if (quads == oldQuads) {
      for (std::size_t q = prefix; q + suffix < quads; ++q)
        if (!SameQuad(hud, q, old, q)) {
          AddChanged(hud.subspan(q * 4, 4));
          AddChanged(old.subspan(q * 4, 4));
        }
    } else {
      for (std::size_t q = prefix; q + suffix < quads; ++q) AddChanged(hud.subspan(q * 4, 4));
      for (std::size_t q = prefix; q + suffix < oldQuads; ++q) AddChanged(old.subspan(q * 4, 4));
    }
    MergeRedraws();
  }
  valid_ = true;
  drawn_.assign(hud.begin(), hud.end());
  MakeCover(hud);
  return true;
}

void HudCache::AddChanged(std::span<const UiVertex> quad) {
  float x0 = quad[0].position.x;
  float x1 = x0;
  float y0 = quad[0].position.y;
  float y1 = y0;
  for (const UiVertex& v : quad) {
    x0 = std::min(x0, v.position.x);
    x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y);
    y1 = std::max(y1, v.position.y);
  }
  // A pixel's worth more on each side: what the rasteriser counts as inside rounds.
  const auto lo = [&](float u, int limit) {
    return static_cast<int>(std::clamp(std::floor(u * pixelsPerUnit_) - 1.0f, 0.0f, static_cast<float>(limit)));
  };
  const auto hi = [&](float u, int limit) {
    return static_cast<int>(std::clamp(std::ceil(u * pixelsPerUnit_) + 1.0f, 0.0f, static_cast<float>(limit)));
  };
  Box box{lo(x0, width_), lo(y0, height_), hi(x1, width_), hi(y1, height_)};
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  // Joined with every box it comes near, and those joined again until none is near.
  for (std::size_t i = 0; i < redraws_.size();) {
    if (Near(box, redraws_[i])) {
      box = Union(box, redraws_[i]);
      redraws_[i] = redraws_.back();
      redraws_.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  redraws_.push_back(box);
}

void HudCache::MergeRedraws() {
  if (redraws_.size() <= kMostRedraws) return;
  Box all = redraws_[0];
  for (const Box& b : redraws_) all = Union(all, b);
  redraws_.assign(1, all);
}

void HudCache::MakeCover(std::span<const UiVertex> hud) {
  columns_ = (width_ + kTile - 1) / kTile;
  rows_ = (height_ + kTile - 1) / kTile;
  tiles_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), kEmpty);
  for (std::size_t q = 0; q + 3 < hud.size(); q += 4) {
    float x0 = hud[q].position.x;
    float x1 = x0;
    float y0 = hud[q].position.y;
    float y1 = y0;
    bool opaque = hud[q].shape.x == static_cast<float>(UiShape::Plain);
    for (std::size_t c = 0; c < 4; ++c) {
      const UiVertex& v = hud[q + c];
      x0 = std::min(x0, v.position.x);
      x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y);
      y1 = std::max(y1, v.position.y);
      opaque = opaque && v.color[3] == 255;
    }
    x0 *= pixelsPerUnit_;
    x1 *= pixelsPerUnit_;
    y0 *= pixelsPerUnit_;
    y1 *= pixelsPerUnit_;
    if (x1 < 0.0f || y1 < 0.0f || x0 > static_cast<float>(width_) || y0 > static_cast<float>(height_)) continue;
    const auto tileOf = [](float u, int limit) {
      return static_cast<int>(std::clamp(std::floor(u / kTile), 0.0f, static_cast<float>(limit - 1)));
    };
    const int c0 = tileOf(x0 - 1.0f, columns_);
    const int c1 = tileOf(x1 + 1.0f, columns_) + 1;
    const int r0 = tileOf(y0 - 1.0f, rows_);
    const int r1 = tileOf(y1 + 1.0f, rows_) + 1;
    // A plain quad of full cover with its sides along the axes hides what lies under
    // the tiles wholly inside it (whatever is drawn over it, the cover stays full).
    for (std::size_t c = 0; c < 4 && opaque; ++c) {
      const glm::vec3 p = hud[q + c].position * pixelsPerUnit_;
      opaque = (p.x == x0 || p.x == x1) && (p.y == y0 || p.y == y1);
    }
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) {
        unsigned char& tile = tiles_[static_cast<std::size_t>(r * columns_ + c)];
        const bool inside = opaque && static_cast<float>(c * kTile) >= x0 && static_cast<float>(r * kTile) >= y0 &&
                            static_cast<float>(std::min((c + 1) * kTile, width_)) <= x1 &&
                            static_cast<float>(std::min((r + 1) * kTile, height_)) <= y1;
        if (inside) tile = kOpaque;
        else if (tile == kEmpty) tile = kCovered;
      }
  }
  cover_.clear();
  opaqueCover_.clear();
  Runs(kCovered, Box{0, 0, width_, height_}, cover_);
  Runs(kOpaque, Box{0, 0, width_, height_}, opaqueCover_);
}

bool HudCache::Opaque(int column, int row) const {
  return valid_ && column >= 0 && row >= 0 && column < columns_ && row < rows_ &&
         tiles_[static_cast<std::size_t>(row * columns_ + column)] == kOpaque;
}

void HudCache::Uncovered(const Box& area, std::vector<Box>& out) const {
  if (!valid_) {
    out.push_back(area);
    return;
  }
  Runs(kNotOpaque, area, out);
}

void HudCache::Runs(unsigned char kind, const Box& area, std::vector<Box>& out) const {
  // Each row's runs of tiles of the kind, cut to the area; a run just like one in the
  // row below makes that one taller.
  const auto matches = [&](int c, int r) {
    const unsigned char tile = valid_ ? tiles_[static_cast<std::size_t>(r * columns_ + c)] : kEmpty;
    return kind == kNotOpaque ? tile != kOpaque : tile == kind;
  };
  std::size_t open = out.size();  // out[open, end) may still grow upwards
  const int r0 = std::max(area.y0 / kTile, 0);
  const int r1 = std::min((area.y1 + kTile - 1) / kTile, rows_);
  const int c0 = std::max(area.x0 / kTile, 0);
  const int c1 = std::min((area.x1 + kTile - 1) / kTile, columns_);
  for (int r = r0; r < r1; ++r) {
    const int y0 = std::max(r * kTile, area.y0);
    const int y1 = std::min((r + 1) * kTile, area.y1);
    const std::size_t rowStart = out.size();
    for (int c = c0; c < c1;) {
      if (!matches(c, r)) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < c1 && matches(end, r)) ++end;
      const Box run{std::max(c * kTile, area.x0), y0, std::min(end * kTile, area.x1), y1};
      bool grown = false;
      for (std::size_t i = open; i < rowStart && !grown; ++i)
        if (out[i].x0 == run.x0 && out[i].x1 == run.x1 && out[i].y1 == run.y0) {
          out[i].y1 = run.y1;
          grown = true;
        }
      if (!grown) out.push_back(run);
      c = end;
    }
    // Boxes that did not reach this row are done: move them before the open ones.
    for (std::size_t i = open; i < out.size(); ++i)
      if (out[i].y1 < y1) std::swap(out[i], out[open++]);
  }
}

}  // namespace engine
