#pragma once
// The start-up work that the first frame does not need, left by BuildGame for the frames
// after it (BuildOptions::deferUnseen): the sound clips' samples and the ball meshes of
// the skins that map 0 does not show. From the second frame on, each frame does one
// piece. Nothing ever waits for it: a clip played before its turn is made as it is
// played (AudioSystem::Ready), and once a map other than map 0 is current, whatever is
// left is done before that frame is drawn.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/scene/Scene.h"

class GameManager;

class DeferredStart : public engine::SceneSystem {
 public:
  // A piece of work for a later frame, done in the order added.
  void Add(std::function<void()> piece) { pieces_.push_back(std::move(piece)); }
  std::size_t Left() const { return pieces_.size() - next_; }
  // Does everything that is left, now.
  void FinishAll();

  // Whose current map is watched (null: none).
  GameManager* game = nullptr;

  void BeginFrame() override;
  void Render() override;

 private:
  std::vector<std::function<void()>> pieces_;
  std::size_t next_ = 0;
  bool firstFrame_ = true;
};
