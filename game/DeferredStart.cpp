#include "game/DeferredStart.h"

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Mesh.h"

void DeferredStart::AddPiece(std::function<void()> make, const engine::Mesh* mesh) {
  pieces_.push_back(Piece{std::move(make), mesh});
  ++left_;
  if (mesh != nullptr) ++meshesLeft_;
}

void DeferredStart::Do(Piece& piece) {
  if (!piece.make) return;
  const std::function<void()> make = std::move(piece.make);
  piece.make = nullptr;
  --left_;
  if (piece.mesh != nullptr) --meshesLeft_;
  make();
}

void DeferredStart::FinishAll() {
  while (next_ < pieces_.size()) Do(pieces_[next_++]);
  pieces_.clear();
  next_ = 0;
}

void DeferredStart::BeginFrame() {
  if (firstFrame_) {
    firstFrame_ = false;
    return;
  }
  // Pieces done sooner are passed over.
  while (next_ < pieces_.size() && !pieces_[next_].make) ++next_;
  if (next_ >= pieces_.size()) return;
  Do(pieces_[next_++]);
  if (left_ == 0) FinishAll();  // lets go of the pieces
}

void DeferredStart::MakeShownMeshes() {
  for (const auto& object : scene->Objects()) {
    if (!object->activeInHierarchy()) continue;
    const auto* filter = object->GetComponent<engine::MeshFilter>();
    // A waiting mesh is an empty one; most are not.
    if (filter == nullptr || filter->sharedMesh == nullptr || !filter->sharedMesh->indices.empty()) continue;
    for (std::size_t i = next_; i < pieces_.size(); ++i)
      if (pieces_[i].mesh == filter->sharedMesh) Do(pieces_[i]);
    if (meshesLeft_ == 0) return;
  }
}

// Right before the renderer's turn (it is added to the scene after the game).
void DeferredStart::Render() {
  if (left_ == 0) return;
  if (game != nullptr && game->currentMapId != 0) {
    FinishAll();
    return;
  }
  if (meshesLeft_ > 0 && scene != nullptr) MakeShownMeshes();
}
