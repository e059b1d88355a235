#pragma once
// Meshes made in code, centred on the origin.
#include "engine/scene/Mesh.h"

namespace engine {

Mesh MakeUvSphere(float radius, int rings, int segments);
// A geodesic ball: an icosahedron subdivided; flat-shaded when faceted.
Mesh MakeIcosphere(float radius, int subdivisions, bool faceted);
// A sphere whose surface rises and falls in lobes: bumps around the equator, rows from
// pole to pole, each lobe as high as amplitude (a fraction of the radius).
Mesh MakeLobedSphere(float radius, int bumps, int rows, float amplitude);
Mesh MakeBox(glm::vec3 size);
// Along +y, centred.
Mesh MakeCylinder(float radius, float height, int segments);

}  // namespace engine
