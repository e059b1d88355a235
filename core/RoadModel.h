#pragma once
// The fixed settings of one map's road, configured with the scene; never saved.
#include <tuple>

#include "core/GameEnums.h"
#include "engine/store/JsonField.h"

class RoadModel {
 public:
  ThemeSkin themeSkin = ThemeSkin::DEFAULT;
  int Map = 0;
  int MaxExpends = 0;
  int MaxPinPerRoute = 0;
  int MaxBallPerRoute = 0;
  float pinDistance = 0.0f;
  float pinStartDis = 0.0f;

  // As the scene file lists it; `Map` is the road's place in the list, set by the set-up.
  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"themeSkin", &RoadModel::themeSkin},
      engine::JsonField{"MaxExpends", &RoadModel::MaxExpends},
      engine::JsonField{"MaxPinPerRoute", &RoadModel::MaxPinPerRoute},
      engine::JsonField{"MaxBallPerRoute", &RoadModel::MaxBallPerRoute},
      engine::JsonField{"pinDistance", &RoadModel::pinDistance},
      engine::JsonField{"pinStartDis", &RoadModel::pinStartDis},
  };
};
