/*
 * Plain data with no behaviour of its own: counters, ball records and point lists that start at
 * zero or empty, and a table, kJsonFields, that ties each member to its JSON key. PlayerData holds
 * these records through shared pointers.
 */
#pragma once
// The saved state of one map's road. `balls` holds the balls' own records.
#include <memory>
#include <tuple>
#include <vector>

#include <glm/vec3.hpp>

#include "core/BallModel.h"
#include "engine/store/JsonField.h"

class RoadControlData {
 public:
  int Map = 0;
  int expendTimes = 0;
  int addBallTimes = 0;
  int addPinTimes = 0;
  int mergeBallTimes = 0;
  int ballLevelUnlock = 0;
  // Shared, not copied: a change made through another holder of the same pointer is what the next
  // save writes.
  std::vector<std::shared_ptr<BallModel>> balls;
  int numOfPin = 0;
  // Nothing here ties the lengths of the four point lists together, so check them before using one
  // list's index in another.
  std::vector<glm::vec3> roadModelPoints;
  std::vector<glm::vec3> roadTubePoints;
  std::vector<glm::vec3> roadTubeNormal;
  std::vector<glm::vec3> roadRoutePoints;

  // A new member is saved only once it is listed here. The quoted key is what stands in existing
  // saves, so a member may be renamed but its key should stay.
  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"Map", &RoadControlData::Map},
      engine::JsonField{"expendTimes", &RoadControlData::expendTimes},
      engine::JsonField{"addBallTimes", &RoadControlData::addBallTimes},
      engine::JsonField{"addPinTimes", &RoadControlData::addPinTimes},
      engine::JsonField{"mergeBallTimes", &RoadControlData::mergeBallTimes},
      engine::JsonField{"ballLevelUnlock", &RoadControlData::ballLevelUnlock},
      engine::JsonField{"balls", &RoadControlData::balls},
      engine::JsonField{"numOfPin", &RoadControlData::numOfPin},
      engine::JsonField{"roadModelPoints", &RoadControlData::roadModelPoints},
      engine::JsonField{"roadTubePoints", &RoadControlData::roadTubePoints},
      engine::JsonField{"roadTubeNormal", &RoadControlData::roadTubeNormal},
      engine::JsonField{"roadRoutePoints", &RoadControlData::roadRoutePoints},
  };
};
