/*
 * Checks where the balls of the roads and the pool stand and reports the first broken rule as a
 * fixed text, or null. ValidateRoads looks at the marks and the lists first and counts places
 * last, so a wrong mark is named before the misplacement it causes. The count is kept in
 * validationPlaces on the balls, which is written even through const pointers, so two counts over
 * the same balls must not overlap. Queue height is a separate question that ValidateRoads does not
 * ask.
 */
#include "road/RoadValidation.h"

#include <cstddef>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "road/BallControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"

namespace {

// The test runs one way only: a ball that is switched off but lacks the mark passes here.
const char* CheckPoolMarks(const PoolManager& pool) {
  for (const BallControl* ball : pool.ballPool) {
    if (ball != nullptr && ball->inPool && ball->gameObject().activeSelf())
      return "a ball marked as given back to the pool is still switched on";
  }
  return nullptr;
}

const char* CheckRoad(const RoadManager& road) {
  for (const BallControl* ball : road.BallsOnMap()) {
    if (ball != nullptr && ball->inPool) return "a ball on the road is marked as given back to the pool";
  }
  for (const BallControl* ball : road.MergingBalls()) {
    if (ball != nullptr && ball->inPool) return "a ball of the running merge is marked as given back to the pool";
  }
  const auto& queue = road.QueueBalls;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (queue[i] == nullptr) return "the queue holds an empty entry";
    if (queue[i]->inPool) return "a queued ball is marked as given back to the pool";
    // Comparing only with the entries ahead covers each pair once: a queue of 4 takes at most 6
    // comparisons.
    for (std::size_t j = 0; j < i; ++j)
      if (queue[j] == queue[i]) return "a ball stands twice in the queue";
  }
  return nullptr;
}

template <typename Visit>
void ForEachListed(const std::vector<RoadManager*>& roads, Visit visit) {
  for (const RoadManager* road : roads) {
    if (road == nullptr) continue;
    for (const BallControl* ball : road->BallsOnMap()) visit(ball);
    for (const BallControl* ball : road->QueueBalls) visit(ball);
    for (const BallControl* ball : road->MergingBalls()) visit(ball);
  }
}

}  // namespace

// Counts each ball's places on the balls themselves, so the check is linear and
// allocates nothing.
void ForEachMisplacedBall(const std::vector<RoadManager*>& roads, const PoolManager* pool, MisplacedBallFn misplaced,
                          void* context) {
  auto reset = [](const BallControl* ball) {
    if (ball != nullptr) ball->validationPlaces = 0;
  };
  // Every ball that is counted or checked below must be zeroed first, including a start ball that
  // is in no list, or the count of an earlier call would leak into this one.
  ForEachListed(roads, reset);
  for (const RoadManager* road : roads)
    if (road != nullptr) reset(road->startBall);
  if (pool != nullptr)
    for (const BallControl* ball : pool->ballPool) reset(ball);
  ForEachListed(roads, [](const BallControl* ball) {
    if (ball != nullptr) ++ball->validationPlaces;
  });
  // A ball in the pool is in no list; a start ball that is not in use lies idle like one.
  // The lists hold only balls that are in use: a pooled ball in a list counts twice.
  auto check = [&](const BallControl* ball, bool startBall) {
    if (ball == nullptr) return;
    const bool idle = ball->inPool || (startBall && !ball->gameObject().activeSelf());
    // A pooled ball that is also queued gives 1 + 1 = 2 and is reported. A start ball in no list
    // gives 0: it passes while switched off and is reported while active.
    const int places = ball->validationPlaces + (ball->inPool ? 1 : 0);
    if (places == 1 || (places == 0 && idle)) return;
    misplaced(context, *ball, places, startBall);
  };
  if (pool != nullptr)
    for (const BallControl* ball : pool->ballPool) check(ball, false);
  for (const RoadManager* road : roads)
    if (road != nullptr) check(road->startBall, true);
}

const char* QueueHeightProblem(const RoadManager& road) {
  const BallControl* previous = nullptr;
  for (const BallControl* ball : road.QueueBalls) {
    if (ball == nullptr) continue;
    // Equal heights pass, and a null entry leaves previous as it was, so the balls on either side
    // of it are compared with each other.
    if (previous != nullptr && ball->transform().GetPosition().y < previous->transform().GetPosition().y)
      return "a queued ball stands below the ball ahead of it in the queue";
    previous = ball;
  }
  return nullptr;
}

const char* ValidateRoads(const std::vector<RoadManager*>& roads, const PoolManager* pool) {
  if (pool != nullptr) {
    if (const char* problem = CheckPoolMarks(*pool)) return problem;
  }
  for (const RoadManager* road : roads) {
    if (road == nullptr) continue;
    if (const char* problem = CheckRoad(*road)) return problem;
  }
  // A misplaced start ball is named before a misplaced ball of the pool.
  const char* startProblem = nullptr;
  const char* poolProblem = nullptr;
  // The lambda is passed on by address as the context, which is sound because it is called only
  // before this call returns. Later finds overwrite earlier ones with the same text.
  ForEachMisplacedBall(roads, pool, [&](const BallControl&, int, bool startBall) {
    if (startBall)
      startProblem = "a start ball stands in none or in more than one of: a road, a queue, a merge, the pool";
    else
      poolProblem = "a ball stands in none or in more than one of: a road, a queue, a merge, the pool";
  });
  return startProblem != nullptr ? startProblem : poolProblem;
}
