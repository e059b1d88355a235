#pragma once
// A ball on a road. It owns its BallModel for its whole life; the road's saved state
// lists that very record.
#include <memory>

#include "core/BallModel.h"
#include "engine/scene/Component.h"

class BallControl : public engine::Component {
 public:
  std::shared_ptr<BallModel> _model = std::make_shared<BallModel>();

  const BallModel& GetBallModel() const { return *_model; }
  // Gives the ball its map and level; its income follows from both.
  void SetBallModel(int map, BallModelType type);
};
