#include "engine/render/UiRuns.h"

#include <algorithm>

namespace engine {

UiProgram UiProgramOf(std::span<const UiVertex> quad) {
  switch (static_cast<UiShape>(static_cast<int>(quad[0].shape.x + 0.5f))) {
    case UiShape::Sprite:
    case UiShape::Text: return kUiAtlas;
    case UiShape::Panel:
    case UiShape::Button: return kUiBox;
    case UiShape::Plain: break;
  }
  for (std::size_t c = 0; c < 4; ++c)
    if (quad[c].color[3] != 255) return kUiPlain;
  return kUiOpaquePlain;
}

void UiRunOrder::Make(std::span<const UiVertex> quads, float margin) {
  const std::size_t count = quads.size() / 4;
  bounds_.resize(count);
  runOf_.resize(count);
  runPrograms_.clear();
  for (std::size_t q = 0; q < count; ++q) {
    const std::span<const UiVertex> quad = quads.subspan(q * 4, 4);
    Bounds b{quad[0].position.x, quad[0].position.y, quad[0].position.x, quad[0].position.y};
    for (const UiVertex& v : quad) {
      b.x0 = std::min(b.x0, v.position.x);
      b.y0 = std::min(b.y0, v.position.y);
      b.x1 = std::max(b.x1, v.position.x);
      b.y1 = std::max(b.y1, v.position.y);
    }
    // Widened, so that quads the rasteriser's rounding might give one pixel both count.
    b = Bounds{b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
    bounds_[q] = b;
    // The latest run holding a quad this one overlaps.
    std::size_t after = 0;
    for (std::size_t e = 0; e < q; ++e) {
      const Bounds& o = bounds_[e];
      if (runOf_[e] >= after && o.x0 <= b.x1 && b.x0 <= o.x1 && o.y0 <= b.y1 && b.y0 <= o.y1) after = runOf_[e];
    }
    const UiProgram program = UiProgramOf(quad);
    std::size_t run = after;
    while (run < runPrograms_.size() && runPrograms_[run] != program) ++run;
    if (run == runPrograms_.size()) runPrograms_.push_back(program);
    runOf_[q] = run;
  }
  // Run by run, each keeping its quads in their first order.
  runStarts_.assign(runPrograms_.size() + 1, 0);
  for (std::size_t q = 0; q < count; ++q) ++runStarts_[runOf_[q] + 1];
  for (std::size_t r = 1; r < runStarts_.size(); ++r) runStarts_[r] += runStarts_[r - 1];
  order_.resize(count);
  for (std::size_t q = 0; q < count; ++q) order_[runStarts_[runOf_[q]]++] = q;
}

}  // namespace engine
