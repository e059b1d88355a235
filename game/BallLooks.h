#pragma once
// The ball meshes, one per level: each level has its own silhouette, so neighbouring
// levels differ in shape as well as in colour.
#include "engine/scene/Mesh.h"

inline constexpr int kBallShapeCount = 8;
inline constexpr int kFruitCount = 8;

// Shape 0 smooth, 1 cut gem, 2 melon ribs, 3 twenty faces, 4 knobbly, 5 fine ribs,
// 6 fine gem, 7 star lobes.
engine::Mesh MakeBallMesh(int shape, float radius);

// The slime map's look of a shape: the same shape slumped into a soft drop, wider
// below and rounder on top, as a blob of goo sits.
engine::Mesh MakeSlimeMesh(int shape, float radius);

// The fruit of a level on a fruit map: 0 orange, 1 lemon, 2 strawberry, 3 pear,
// 4 grapes, 5 peach, 6 blueberries, 7 watermelon. The body shows the level's material
// colour; stems, leaves, seeds and stripes carry colours of their own. About radius in
// size, centred on the origin, stem up (+y). Levels out of range are taken modulo 8.
engine::Mesh MakeFruitMesh(int level, float radius);
