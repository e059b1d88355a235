/*
 * Counts for how many frames in a row the view and each item stayed the same, and picks the draw
 * mode from those counts. A frame calls BeginFrame, then Note for what is shown, then Decide.
 * Decide compares the notes with the membership stored at the last redraw.
 */
#include "engine/render/BackdropPlan.h"

namespace engine {

void BackdropPlan::Reset(std::size_t count) {
  items_.assign(count, Item{});
  members_ = 0;
  kept_ = false;
}

void BackdropPlan::BeginFrame(const View& view) {
  ++frame_;
  if (frame_ > 1 && view == view_) {
    if (viewStill_ < kViewSettleFrames) ++viewStill_;
  } else {
    viewStill_ = 0;
    kept_ = false;
  }
  view_ = view;
  settled_ = 0;
  changed_ = false;
}

bool BackdropPlan::Note(std::size_t item, const Pose& pose) {
  if (item >= items_.size()) return false;
  Item& it = items_[item];
  // Noted twice in one frame: the first note stands.
  if (it.seenFrame == frame_) return it.still >= kSettleFrames && it.pose == pose;
  // A skipped frame restarts the count just as a new pose does: an item that changes in frame 10
  // and then rests settles in frame 40.
  if (it.seenFrame + 1 == frame_ && it.pose == pose) {
    if (it.still < kSettleFrames) ++it.still;
  } else {
    it.still = 0;
    it.pose = pose;
  }
  it.seenFrame = frame_;
  const bool settled = it.still >= kSettleFrames;
  if (settled) ++settled_;
  if (settled != it.inBackdrop) changed_ = true;
  return settled;
}

BackdropPlan::Mode BackdropPlan::Decide() {
  if (disabled_ || viewStill_ < kViewSettleFrames) {
    kept_ = false;
    return Mode::kDirect;
  }
  // A member not noted this frame is hidden now: the settled count falls short.
  if (kept_ && !changed_ && settled_ == members_) return Mode::kCopy;
  members_ = 0;
  for (Item& it : items_) {
    it.inBackdrop = it.seenFrame == frame_ && it.still >= kSettleFrames;
    if (it.inBackdrop) ++members_;
  }
  kept_ = true;
  return Mode::kRedraw;
}

}  // namespace engine
