#pragma once
// One ball look: a mesh and its materials. The pool keeps one per level per map; a ball
// shows a level by taking that look's mesh and materials onto its own visual (shared,
// never copied).
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Task.h"
#include "engine/tween/Ease.h"

namespace engine {
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class BallVisualModel : public engine::Component {
 public:
  engine::MeshFilter* _mesh = nullptr;
  engine::MeshRenderer* _renderer = nullptr;
  engine::Ease easeMove = engine::Ease::InOutQuad;
  glm::vec3 startScale{1.0f};
  glm::vec3 startPos{0.0f};
  glm::vec3 movePos{0.0f};

  void Start() override;
  // Shows source's mesh and materials on this visual.
  void TakeLook(const BallVisualModel& source);
  // The merge show: takes ballVisual's look, punches, then flies to the current road's
  // start trigger at half size, and goes back where it was, hidden.
  engine::Task ShowMergeModel(BallVisualModel* ballVisual);
};
