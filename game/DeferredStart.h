#pragma once
// The start-up work that the first frame does not need, left by BuildGame for the frames
// after it (BuildOptions::deferUnseen): the sound clips' samples and the ball meshes that
// no ball shows yet (every skin's but the few looks on map 0's road at start). From the
// second frame on, each frame does one piece. Nothing ever waits for it: a clip played
// before its turn is made as it is played (AudioSystem::Ready), a mesh that something
// shown uses is made right before the frame is drawn, and once a map other than map 0
// is current, whatever is left is done before that frame is drawn.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {
struct Mesh;
}

class GameManager;

class DeferredStart : public engine::SceneSystem {
 public:
  // A piece of work for a later frame, done in the order added.
  void Add(std::function<void()> piece) { AddPiece(std::move(piece), nullptr); }
  // A piece that fills `mesh`, which stands empty until then; done sooner if an active
  // object shows the mesh.
  void AddMesh(const engine::Mesh& mesh, std::function<void()> piece) { AddPiece(std::move(piece), &mesh); }
  std::size_t Left() const { return left_; }
  // Does everything that is left, now.
  void FinishAll();

  // Whose current map is watched (null: none).
  GameManager* game = nullptr;
  // Whose objects are looked at for meshes they show (null: none).
  engine::Scene* scene = nullptr;

  void BeginFrame() override;
  void Render() override;

 private:
  struct Piece {
    std::function<void()> make;  // empty once done
    const engine::Mesh* mesh = nullptr;
  };
  void AddPiece(std::function<void()> make, const engine::Mesh* mesh);
  void Do(Piece& piece);
  // Makes the waiting meshes that an active object shows.
  void MakeShownMeshes();

  std::vector<Piece> pieces_;
  std::size_t next_ = 0;
  std::size_t left_ = 0;
  std::size_t meshesLeft_ = 0;
  bool firstFrame_ = true;
};
