#include "road/BallControl.h"

#include "core/EconomyData.h"

void BallControl::SetBallModel(int map, BallModelType type) {
  _model->Map = map;
  _model->BType = type;
  _model->Income = EconomyData::GetBallIncome(*_model);
}
