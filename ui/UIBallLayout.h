#pragma once
// The ball catalogue: one cell per level, for the current map, and the unlocking of a
// level a merge has reached.
#include <cstdint>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "engine/scene/Component.h"

namespace engine {
class GridLayout;
}

class BallControl;
class RoadManager;
class UIBallTypeOnMap;

class UIBallLayout : public engine::Component {
 public:
  engine::GridLayout* _ballLayoutgroup = nullptr;
  std::vector<UIBallTypeOnMap*> _lstBallUI;
  int map = 0;
  // Ball pictures, map-major: entry map * 8 + level.
  std::vector<std::string> _lstSprtieBallType;

  const std::vector<UIBallTypeOnMap*>& ListBallType() const { return _lstBallUI; }
  // Every cell's model for the current road's map (the field map without a road).
  void SetLstBallUI();
  // Every cell's FindBallTypeOnMap, in one pass over the road's balls. The HUD asks
  // every frame; while the road, its list of balls, every ball's model and the cells'
  // levels stay as at the last pass, the cells already hold that pass's lists.
  void FindBallsOnMap();
  // Unlocks btype's cell and opens the new-ball popup if it was locked, giving btype;
  // otherwise gives level unchanged.
  int UnlockUIModel(BallModelType btype, int level);

 private:
  const RoadManager* collectedRoad_ = nullptr;
  std::uint64_t collectedWrites_ = 0;
  std::vector<BallControl*> collectedBalls_;
  // The cells of the last pass by level (nullptr where none).
  std::vector<UIBallTypeOnMap*> collectedCells_;
};
