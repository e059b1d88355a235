#include "road/BallVisualModel.h"

#include "engine/scene/Mesh.h"
#include "engine/scene/Transform.h"

void BallVisualModel::Start() { startScale = transform().GetLocalScale(); }

void BallVisualModel::TakeLook(const BallVisualModel& source) {
  if (_mesh != nullptr && source._mesh != nullptr) _mesh->sharedMesh = source._mesh->sharedMesh;
  if (_renderer != nullptr && source._renderer != nullptr) _renderer->sharedMaterials = source._renderer->sharedMaterials;
}
