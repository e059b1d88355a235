#pragma once
// Small helpers over the real game scene for the road's tests.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/path/PathFollower.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"

namespace road_test {

inline RoadManager& Road(GameRun& run, int map = 0) { return *run.world.roads[static_cast<std::size_t>(map)]; }

inline int Money() { return engine::PlayerPrefs::GetInt("Money", 0); }

inline float Height(const engine::Component* c) { return c->transform().GetPosition().y; }

// Runs frames until done() holds or the limit passes; true if it held.
inline bool RunUntil(GameRun& run, const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    run.Frames(1);
  }
  return done();
}

// Holds a ball still on the road at distance d with its collider on, so the queue's
// entrance probe sees it.
inline void ParkBall(BallControl& ball, float d) {
  ball._follower->follow = false;
  ball._follower->SetDistance(d);
}

}  // namespace road_test
