#pragma once
// The costly invariants of the roads' balls, checked every physics step in the builds
// made with the PINSPIRAL_VALIDATE switch (GameManager::FixedUpdate) and by tests:
//   - the pool's marks: a ball marked as given back is switched off, and no ball on a
//     road, in a queue or in a running merge carries the mark;
//   - each queue's order: every entry a ball that stands in it once;
//   - each ball object in exactly one place: a road's list, its queue, a running merge or
//     the pool (a start ball not in use lies idle in none).
// Allocates nothing, so steady play stays free of allocations with the checks on.
#include <vector>

class BallControl;
class PoolManager;
class RoadManager;

// Null when every invariant holds, else what is broken (a text that lives for the
// program's run). pool may be null (no pool: its marks are not checked).
const char* ValidateRoads(const std::vector<RoadManager*>& roads, const PoolManager* pool);

// The one count of "each ball object in exactly one place", shared by ValidateRoads and
// the play checks: calls misplaced(context, ball, places, startBall) for each ball of the
// pool (first) and each road's start ball (then) that stands in none or in more than one
// of: a road's list, its queue, a running merge, the pool (a start ball not in use may
// lie idle in none). places is that count. Linear, allocates nothing; pool may be null.
using MisplacedBallFn = void (*)(void* context, const BallControl& ball, int places, bool startBall);
void ForEachMisplacedBall(const std::vector<RoadManager*>& roads, const PoolManager* pool, MisplacedBallFn misplaced,
                          void* context);

// The same with any callable taking (const BallControl& ball, int places, bool startBall).
template <typename Misplaced>
void ForEachMisplacedBall(const std::vector<RoadManager*>& roads, const PoolManager* pool, Misplaced misplaced) {
  ForEachMisplacedBall(
      roads, pool,
      [](void* context, const BallControl& ball, int places, bool startBall) {
        (*static_cast<Misplaced*>(context))(ball, places, startBall);
      },
      &misplaced);
}

// Whether a road's queue stands in its order: from its front (the next to drop onto the
// road) to its back, no ball lower than the one before it. Not part of ValidateRoads
// yet: in a burst of purchases the balls bought together start at the same height and
// one can drop past another (several queue tasks move the column in one frame), so the
// game does not hold it today.
const char* QueueHeightProblem(const RoadManager& road);
