#pragma once
// What the HUD's texture needs each frame. Most of the HUD looks the same from one
// frame to the next, so the renderer keeps it drawn in a texture of the window's size
// and only draws again where its quads changed; the texture then goes over the frame in
// a few rectangles that hold every HUD quad. This part holds no GL: it compares the
// frame's HUD quads with those the texture was last drawn from and says where to draw
// again, and which rectangles to lay over the frame.
//
// A pixel's colour in the texture depends only on the quads that cover it, in their
// order. The quads both lists start with and end with are the same; of those between,
// a pair at the same place in lists of one length changed only if it differs, else every
// one of them counts. A pixel outside every changed quad (old and new) is covered by the
// same quads in the same order, so it keeps its colour.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/render/UiBatch.h"

namespace engine {

class HudCache {
 public:
  // A rectangle of window pixels, x0 <= x < x1 and y0 <= y < y1 (y up, as GL counts).
  struct Box {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
  };
  // Squares of this many pixels make up the rectangles laid over the frame.
  static constexpr int kTile = 8;
  // More separate places to draw again than this, and one box round them all is drawn.
  static constexpr std::size_t kMostRedraws = 4;

  // The frame's HUD quads (four vertices each, in screen units; pixelsPerUnit window
  // pixels to a unit) for a window of width x height pixels. Fills Redraws() with where the
  // texture must be drawn again (everything after a change of size or Invalidate), and
  // remakes Cover() when anything changed. Returns whether anything did.
  bool Update(std::span<const UiVertex> hud, int width, int height, float pixelsPerUnit);
  // Whether the quad (four vertices, in screen units) reaches into the box.
  static bool Touches(std::span<const UiVertex> quad, const Box& box, float pixelsPerUnit);
  // The texture's content is lost (made again): the next Update redraws everything.
  void Invalidate() { valid_ = false; }

  // The cover cut by a mask of its tiles (Columns() x Rows() of kTile pixels, row by
  // row from the bottom): into the rectangles of the cover's marked tiles and, when asked
  // for, those of the rest, together every cover pixel once.
  void SplitCover(std::span<const unsigned char> marks, std::vector<Box>& marked,
                  std::vector<Box>* unmarked = nullptr);
  int Columns() const { return (width_ + kTile - 1) / kTile; }
  int Rows() const { return (height_ + kTile - 1) / kTile; }

  const std::vector<Box>& Redraws() const { return redraws_; }
  // Rectangles of window pixels that together hold every pixel a HUD quad touches.
  const std::vector<Box>& Cover() const { return cover_; }

 private:
  void AddChanged(std::span<const UiVertex> quad);
  void MergeRedraws();
  void MakeCover(std::span<const UiVertex> hud);
  // The rectangles of the tiles of `grid` that hold `value`.
  void MergeRuns(const std::vector<unsigned char>& grid, unsigned char value, std::vector<Box>& out);

  std::vector<UiVertex> drawn_;
  std::vector<Box> redraws_;
  std::vector<Box> cover_;
  std::vector<unsigned char> tiles_;
  std::vector<unsigned char> split_;
  std::vector<Box> open_;
  int width_ = 0;
  int height_ = 0;
  float pixelsPerUnit_ = 1.0f;
  bool valid_ = false;
};

}  // namespace engine
