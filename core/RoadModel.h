#pragma once
// The fixed settings of one map's road, configured with the scene; never saved.
#include "core/GameEnums.h"

class RoadModel {
 public:
  ThemeSkin themeSkin = ThemeSkin::DEFAULT;
  int Map = 0;
  int MaxExpends = 0;
  int MaxPinPerRoute = 0;
  int MaxBallPerRoute = 0;
  float pinDistance = 0.0f;
  float pinStartDis = 0.0f;
};
