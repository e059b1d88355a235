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
  const int columns = (width_ + kTile - 1) / kTile;
  const int rows = (height_ + kTile - 1) / kTile;
  tiles_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  for (std::size_t q = 0; q + 3 < hud.size(); q += 4) {
    float x0 = hud[q].position.x;
    float x1 = x0;
    float y0 = hud[q].position.y;
    float y1 = y0;
    for (std::size_t c = 1; c < 4; ++c) {
      x0 = std::min(x0, hud[q + c].position.x);
      x1 = std::max(x1, hud[q + c].position.x);
      y0 = std::min(y0, hud[q + c].position.y);
      y1 = std::max(y1, hud[q + c].position.y);
    }
    const auto tile = [&](float u, int limit) {
      return static_cast<int>(std::clamp(std::floor(u * pixelsPerUnit_ / kTile), 0.0f, static_cast<float>(limit)));
    };
    const int c0 = tile(x0 - 1.0f / pixelsPerUnit_, columns);
    const int c1 = std::min(tile(x1 + 1.0f / pixelsPerUnit_, columns) + 1, columns);
    const int r0 = tile(y0 - 1.0f / pixelsPerUnit_, rows);
    const int r1 = std::min(tile(y1 + 1.0f / pixelsPerUnit_, rows) + 1, rows);
    if (x1 * pixelsPerUnit_ < 0.0f || y1 * pixelsPerUnit_ < 0.0f) continue;
    for (int r = r0; r < r1; ++r)
      std::fill_n(tiles_.begin() + static_cast<std::ptrdiff_t>(r) * columns + c0, std::max(c1 - c0, 0), 1);
  }
  MergeRuns(tiles_, 1, cover_);
}

void HudCache::SplitCover(std::span<const unsigned char> marks, std::vector<Box>& marked,
                          std::vector<Box>* unmarked) {
  split_.resize(tiles_.size());
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    split_[i] = tiles_[i] == 0 ? 0 : (i < marks.size() && marks[i] != 0 ? 1 : 2);
  MergeRuns(split_, 1, marked);
  if (unmarked != nullptr) MergeRuns(split_, 2, *unmarked);
}

// Each row's runs of tiles holding `value`; a run just like one in the row below makes
// that one taller.
void HudCache::MergeRuns(const std::vector<unsigned char>& grid, unsigned char value, std::vector<Box>& out) {
  const int columns = Columns();
  const int rows = Rows();
  out.clear();
  open_.clear();
  const auto closeBelow = [&](int row) {
    for (std::size_t i = 0; i < open_.size();) {
      if (open_[i].y1 < row * kTile) {
        out.push_back(open_[i]);
        open_[i] = open_.back();
        open_.pop_back();
      } else {
        ++i;
      }
    }
  };
  for (int r = 0; r < rows; ++r) {
    const unsigned char* row = grid.data() + static_cast<std::ptrdiff_t>(r) * columns;
    for (int c = 0; c < columns;) {
      if (row[c] != value) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < columns && row[end] == value) ++end;
      const Box run{c * kTile, r * kTile, std::min(end * kTile, width_), std::min((r + 1) * kTile, height_)};
      bool grown = false;
      for (Box& b : open_)
        if (b.x0 == run.x0 && b.x1 == run.x1 && b.y1 == run.y0) {
          b.y1 = run.y1;
          grown = true;
          break;
        }
      if (!grown) open_.push_back(run);
      c = end;
    }
    closeBelow(r + 1);
  }
  out.insert(out.end(), open_.begin(), open_.end());
}

}  // namespace engine
