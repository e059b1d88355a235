#include "game/BallLooks.h"

#include "engine/scene/MeshShapes.h"

engine::Mesh MakeBallMesh(int shape, float radius) {
  switch (shape) {
    case 1: return engine::MakeIcosphere(radius, 1, true);
    case 2: return engine::MakeLobedSphere(radius, 6, 1, 0.18f);
    case 3: return engine::MakeIcosphere(radius, 0, true);
    case 4: return engine::MakeLobedSphere(radius, 5, 5, 0.22f);
    case 5: return engine::MakeLobedSphere(radius, 12, 1, 0.12f);
    case 6: return engine::MakeIcosphere(radius, 2, true);
    case 7: return engine::MakeLobedSphere(radius, 8, 6, 0.3f);
    default: return engine::MakeUvSphere(radius, 16, 24);
  }
}
