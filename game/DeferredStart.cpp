#include "game/DeferredStart.h"

#include "core/GameManager.h"

void DeferredStart::FinishAll() {
  while (next_ < pieces_.size()) pieces_[next_++]();
  pieces_.clear();
  next_ = 0;
}

void DeferredStart::BeginFrame() {
  if (firstFrame_) {
    firstFrame_ = false;
    return;
  }
  if (next_ >= pieces_.size()) return;
  pieces_[next_++]();
  if (next_ == pieces_.size()) FinishAll();  // lets go of the pieces
}

// Right before the renderer's turn (it is added to the scene after the game): the meshes
// left for later are those of maps other than map 0.
void DeferredStart::Render() {
  if (next_ < pieces_.size() && game != nullptr && game->currentMapId != 0) FinishAll();
}
