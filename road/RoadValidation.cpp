#include "road/RoadValidation.h"

#include <cstddef>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "road/BallControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"

namespace {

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
    for (std::size_t j = 0; j < i; ++j)
      if (queue[j] == queue[i]) return "a ball stands twice in the queue";
  }
  return nullptr;
}

}  // namespace

const char* QueueHeightProblem(const RoadManager& road) {
  const BallControl* previous = nullptr;
  for (const BallControl* ball : road.QueueBalls) {
    if (ball == nullptr) continue;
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
  return nullptr;
}
