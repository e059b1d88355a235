#pragma once
// Configuration of the ball template: what every ball copied from it starts with.
#include <tuple>

#include "engine/scene/Template.h"

#include "engine/store/JsonField.h"

struct BallTemplateConfig {
  float speed = 4.0f;         // own follow speed once its route starts, world units per second
  float angle = 6.0f;         // degrees per frame the visible skin turns to look rolling
  bool isForceRotate = true;  // turns the rolling look on
  float radius = 0.35f;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"speed", &BallTemplateConfig::speed},
      engine::JsonField{"angle", &BallTemplateConfig::angle},
      engine::JsonField{"isForceRotate", &BallTemplateConfig::isForceRotate},
      engine::JsonField{"radius", &BallTemplateConfig::radius},
  };
};

class BallControl;
// The ball template: what the roads and the pool copy each new ball from.
using BallTemplate = engine::Template<BallControl, BallTemplateConfig>;
