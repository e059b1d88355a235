#pragma once
// Grows map 0 of a running game to its heaviest state the way a player would: every
// loop bought, every pin, and balls until the road holds its limit. Used by the
// benchmarks and the steady-frame allocation test.
#include <functional>

#include "core/GameManager.h"
#include "engine/scene/Scene.h"
#include "road/RoadManager.h"

namespace full_road {

// tick runs one frame of the game. Returns false if the road did not fill up.
inline bool Grow(RoadManager& road, const std::function<void()>& tick) {
  while (!road.IsMaxExpendRoute()) road.AddRouter();
  while (!road.IsMaxPin()) road.AddPin();
  for (int frame = 0; frame < 60 * 60 * 30 && !road.IsMaxBall(); ++frame) {
    if (road.CheckBallSpaceToAdd()) road.AddBall();
    tick();
  }
  // Let the last balls drop onto the road.
  for (int frame = 0; frame < 60 * 60 && !road.QueueBalls.empty(); ++frame) tick();
  return road.IsMaxBall() && road.QueueBalls.empty();
}

}  // namespace full_road
