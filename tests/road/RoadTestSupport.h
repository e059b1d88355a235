#pragma once
// Small helpers over the real game scene for the road's tests.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/path/PathFollower.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIManager.h"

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

// Queues new balls the way the game does until count balls roll on the road, and runs
// frames until every one of them has dropped onto it; true if they all got there.
inline bool FillRoad(GameRun& run, RoadManager& road, std::size_t count) {
  while (road.BallsOnMap().size() + road.QueueBalls.size() < count) {
    if (!RunUntil(run, [&] { return road.CheckBallSpaceToAdd(); }, 10 * 60)) return false;
    road.AddBallToQueueList(road._ballModelToAdd, nullptr, false);
  }
  return RunUntil(run, [&] { return road.QueueBalls.empty() && road.BallsOnMap().size() == count; }, 2 * 60 * 60);
}

// Gives the road's balls these levels (BallModelType values), in road order.
inline void SetLevels(RoadManager& road, const std::vector<int>& levels) {
  std::size_t i = 0;
  for (const int level : levels)
    road.BallsOnMap()[i++]->SetBallModel(road.roadModel.Map, static_cast<BallModelType>(level));
}

// Levels 0 .. level are unlocked on the road and its catalogue cells are reloaded from it,
// as when the catalogue is shown.
inline void UnlockUpTo(GameRun& run, RoadManager& road, int level) {
  road.BallLevel = level;
  for (UIBallTypeOnMap* cell : run.world.hud->ballLayout->ListBallType()) cell->LoadModelUI();
}

}  // namespace road_test
