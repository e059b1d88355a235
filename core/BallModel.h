#pragma once
// The record of one ball. Shared by reference: the ball owns it, and its road's
// saved state lists the very same record.
#include <tuple>

#include "core/GameEnums.h"
#include "engine/store/JsonField.h"

class BallModel {
 public:
  int Map = 0;
  BallModelType BType = BallModelType::LEVEL1;
  int Income = 0;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"Map", &BallModel::Map},
      engine::JsonField{"BType", &BallModel::BType},
      engine::JsonField{"Income", &BallModel::Income},
  };
};
