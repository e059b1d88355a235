#pragma once
// The ball meshes, one per level: each level has its own silhouette, so neighbouring
// levels differ in shape as well as in colour.
#include "engine/scene/Mesh.h"

inline constexpr int kBallShapeCount = 8;

// Shape 0 smooth, 1 cut gem, 2 melon ribs, 3 twenty faces, 4 knobbly, 5 fine ribs,
// 6 fine gem, 7 star lobes.
engine::Mesh MakeBallMesh(int shape, float radius);
