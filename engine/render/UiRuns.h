#pragma once
// The flat quads are drawn in runs of one program, and on Mesa's software renderer each
// change of program (or of blending) within a picture keeps a copy of the whole shader
// state, some 64 KB, until the picture is done: a HUD drawn whole in its batch order
// changes program seventy-odd times. A quad that shares no pixel with the quads between
// it and a run of its own program can join that run without changing the picture, so
// the order below keeps every pair of overlapping quads as it was and gathers the rest.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/render/UiBatch.h"

namespace engine {

// The program a quad is drawn with: the atlas (sprites, text), the rounded boxes, or the
// plain one, with blending (kUiPlain) or, when all four corners are opaque, without.
enum UiProgram : int { kUiAtlas = 0, kUiBox = 1, kUiPlain = -1, kUiOpaquePlain = -2 };
UiProgram UiProgramOf(std::span<const UiVertex> quad);

class UiRunOrder {
 public:
  // Fills Order() with the quads of `quads` (four vertices each), in an order that draws
  // the same picture with as few changes of program as it finds: a quad goes into the
  // earliest run of its program that comes no earlier than any quad it overlaps. Quads
  // closer than `margin` (in their units) count as overlapping.
  void Make(std::span<const UiVertex> quads, float margin);
  const std::vector<std::size_t>& Order() const { return order_; }

 private:
  struct Bounds {
    float x0, y0, x1, y1;
  };
  std::vector<Bounds> bounds_;
  std::vector<std::size_t> runOf_;
  std::vector<UiProgram> runPrograms_;
  std::vector<std::size_t> runStarts_;
  std::vector<std::size_t> order_;
};

}  // namespace engine
