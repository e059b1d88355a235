#include "road/RoadManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/EconomyData.h"
#include "core/IntMath.h"
#include "engine/path/Path.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "core/GameManager.h"
#include "engine/path/PathPositioner.h"
#include "engine/widgets/RectTransform.h"
#include "road/BallControl.h"
#include "road/PinControl.h"
#include "road/PoolManager.h"
#include "ui/UIManager.h"

void RoadManager::OnEnable() {
  touchID.reset();
  // Fingers seen before the map was hidden say nothing about touches now.
  tapFingerCount_ = 0;
  // A queue left waiting while the map was hidden moves on. Each queue task admits one
  // ball and every queued ball had its own when the map was hidden, so each gets one
  // again: a single task would leave the rest of the column stranded.
  for (std::size_t i = 0; i < QueueBalls.size(); ++i) StartTask(CourtnQueueBall());
}

void RoadManager::OnDisable() {
  // A hidden road's tap speed-up is over, its multiplier with it: left standing, it would
  // multiply every later speed-up and the income shown.
  if (speedOn)
    if (GameManager* game = GameManager::Instance()) game->speedTapMultil = 1.0f;
  speedOn = false;
}

void RoadManager::StartGameInit() {
  for (engine::Path* path : _refSpline)
    if (path != nullptr) path->Rebuild();
  // Only a road that has never had a ball gets the start ball. A road whose balls are
  // all off it (waiting in the queue, or its last three merging into one) still has
  // them: a start ball there would be a free ball, saved with the rest, and after a
  // merge it would come out of the pool and roll on under it, past the road's list,
  // while the map is hidden.
  if (_ballsOnMap.empty() && QueueBalls.empty() && mergingBalls_.empty()) {
    if (startBall != nullptr) {
      // The start ball keeps its following, collider and trail colour as set up.
      startBall->gameObject().SetActive(true);
      startBall->ChangeModelSkin(themeSkin);
      startBall->SetBallModel(roadModel.Map, BallModelType::LEVEL1);
      startBall->InitPath(0.0f);
      _ballsOnMap.push_back(startBall);
    }
  } else if (!_ballsOnMap.empty()) {
    // Restored balls line up from the start of the move path, 3 units apart.
    float distance = 0.0f;
    for (BallControl* ball : _ballsOnMap) {
      ball->ShowTrail(false);
      ball->OnInitGame(distance, themeSkin);
      ball->SetBallModel(roadModel.Map, ball->GetBallModel().BType);
      distance += 3.0f;
    }
  }
  ResetBallAddModel();
  engine::Time::SetTimeScale(1.0f);
  speedOn = false;
  if (transfViewPoint != nullptr) camStartRot = transfViewPoint->GetEulerAngles();
}

void RoadManager::ResetBallAddModel() {
  _ballModelToAdd = std::make_shared<BallModel>();
  _ballModelToAdd->Map = roadModel.Map;
  _ballModelToAdd->BType = BallModelType::LEVEL1;
}

void RoadManager::HideHandGuide() {
  const UIManager* hud = UIManager::Instance();
  if (hud != nullptr && hud->handGuide != nullptr) hud->handGuide->gameObject().SetActive(false);
}

void RoadManager::GetAllPoints() {
  _splinePoints.clear();
  for (engine::Path* path : _refSpline) {
    if (path == nullptr) continue;
    for (std::size_t i = 0; i < path->GetPointCount(); ++i) _splinePoints.push_back(path->GetPoint(i).position);
    path->Rebuild();
  }
  if (_movePath == nullptr) return;
  // The move path only ever grows: points past the combined count stay as they were.
  for (std::size_t i = 0; i < _splinePoints.size(); ++i)
    _movePath->SetPoint(i, engine::ControlPoint::FromPosition(_splinePoints[i]));
  _movePath->Rebuild();
}

void RoadManager::SetRouteTrigger() {
  if (endTrigger == nullptr || _movePath == nullptr || _refSpline[1] == nullptr) return;
  const std::size_t moveCount = _movePath->GetPointCount();
  const std::size_t tubeCount = _refSpline[1]->GetPointCount();
  if (tubeCount == 0 || tubeCount > moveCount) return;
  endTrigger->transform().SetPosition(_movePath->GetPoint(moveCount - tubeCount).position);
}

void RoadManager::GetRoutePoints() {
  if (_routeToAdd == nullptr || _refSpline[0] == nullptr) return;
  const std::size_t roadCount = _refSpline[0]->GetPointCount();
  if (roadCount < 2 || startId < 0) return;
  const std::size_t count = roadCount - 1;
  const std::size_t first = static_cast<std::size_t>(startId);
  // A set-up whose startId runs past the gathered points is a broken scene file.
  if (first + count > _splinePoints.size()) return;
  _routeToAdd->spline.SetPointCount(count);
  for (std::size_t i = 0; i < count; ++i)
    _routeToAdd->SetPoint(i, engine::ControlPoint::FromPosition(_splinePoints[first + i]));
  _routeToAdd->Rebuild();
}

std::shared_ptr<RoadControlData> RoadManager::CaptureRoadData() const {
  auto record = std::make_shared<RoadControlData>();
  record->expendTimes = expandTimes;
  record->addBallTimes = addBallCount;
  record->addPinTimes = addPinCount;
  record->mergeBallTimes = mergeBallCount;
  record->ballLevelUnlock = BallLevel;
  // Every ball the player owns: on the road, in a running merge, waiting in the queue. A
  // restore puts them all on the road.
  for (const BallControl* ball : _ballsOnMap) record->balls.push_back(ball->_model);
  for (const BallControl* ball : mergingBalls_) record->balls.push_back(ball->_model);
  for (const BallControl* ball : QueueBalls) record->balls.push_back(ball->_model);
  record->numOfPin = static_cast<int>(_pinsOnMap.size());
  auto positions = [](const engine::Path* path, std::vector<glm::vec3>& out) {
    if (path == nullptr) return;
    for (std::size_t i = 0; i < path->GetPointCount(); ++i) out.push_back(path->GetPoint(i).position);
  };
  positions(_movePath, record->roadRoutePoints);
  positions(_refSpline[0], record->roadModelPoints);
  positions(_refSpline[1], record->roadTubePoints);
  if (_refSpline[1] != nullptr)
    for (std::size_t i = 0; i < _refSpline[1]->GetPointCount(); ++i)
      record->roadTubeNormal.push_back(_refSpline[1]->GetPoint(i).normal);
  return record;
}

const RoadManager::PathLimits& RoadManager::SavedPathLimits() {
  if (!pathLimits_) {
    PathLimits limits;
    const std::size_t road = _refSpline[0] != nullptr ? _refSpline[0]->GetPointCount() : 0;
    const std::size_t route = _routeToAdd != nullptr ? _routeToAdd->GetPointCount() : 0;
    // Each loop overwrites the road's last two points and appends the rest of the shape.
    const std::size_t perLoop = route > 2 ? route - 2 : 0;
    limits.road = road + static_cast<std::size_t>(std::clamp(roadModel.MaxExpends, 0, 9)) * perLoop;
    limits.tube = _refSpline[1] != nullptr ? _refSpline[1]->GetPointCount() : 0;
    limits.move = std::max(limits.road + limits.tube, _movePath != nullptr ? _movePath->GetPointCount() : 0);
    pathLimits_ = limits;
  }
  return *pathLimits_;
}

namespace {

bool WithinRoadSpace(const std::vector<glm::vec3>& points) {
  constexpr float kLimit = RoadManager::kMaxSavedCoordinate;
  for (const glm::vec3& p : points)
    if (!(std::abs(p.x) <= kLimit && std::abs(p.y) <= kLimit && std::abs(p.z) <= kLimit)) return false;
  return true;
}

}  // namespace

void RoadManager::LoadRoadData(const std::shared_ptr<RoadControlData>& roadData) {
  if (roadData == nullptr) return;
  RoadData = roadData;
  const std::string where = "map " + std::to_string(roadModel.Map) + "'s saved road";
  const auto note = [&where](const std::string& what) {
    std::fprintf(stderr, "pinspiral: %s: %s\n", where.c_str(), what.c_str());
  };
  // A hostile file may carry any number; each is held to what this road allows.
  BallLevel = std::clamp(roadData->ballLevelUnlock, 0, kBallLevelCount - 1);
  const int maxLoops = std::max(roadModel.MaxExpends, 0);
  expandTimes = std::clamp(roadData->expendTimes, 0, maxLoops);
  if (expandTimes != roadData->expendTimes)
    note("expendTimes " + std::to_string(roadData->expendTimes) + " taken as " + std::to_string(expandTimes) +
         " (the road allows " + std::to_string(maxLoops) + ")");
  addBallCount = std::max(roadData->addBallTimes, 0);
  addPinCount = std::max(roadData->addPinTimes, 0);
  mergeBallCount = std::max(roadData->mergeBallTimes, 0);

  // The paths come back only if every one fits a fully grown road of this scene: a
  // record with more points, or with positions far off any road, keeps the set-up shape.
  const PathLimits& limits = SavedPathLimits();
  const bool pathsFit = roadData->roadRoutePoints.size() <= limits.move &&
                        roadData->roadModelPoints.size() <= limits.road &&
                        roadData->roadTubePoints.size() <= limits.tube &&
                        roadData->roadTubeNormal.size() <= limits.tube;
  const bool pathsInSpace = pathsFit && WithinRoadSpace(roadData->roadRoutePoints) &&
                            WithinRoadSpace(roadData->roadModelPoints) && WithinRoadSpace(roadData->roadTubePoints) &&
                            WithinRoadSpace(roadData->roadTubeNormal);
  if (!pathsFit)
    note("paths of " + std::to_string(roadData->roadModelPoints.size()) + " road, " +
         std::to_string(roadData->roadTubePoints.size()) + " tube and " +
         std::to_string(roadData->roadRoutePoints.size()) + " route points are more than the road allows (" +
         std::to_string(limits.road) + ", " + std::to_string(limits.tube) + ", " + std::to_string(limits.move) +
         "); the road keeps its set-up shape");
  else if (!pathsInSpace)
    note("a path point lies far off any road; the road keeps its set-up shape");

  auto restore = [](engine::Path* path, const std::vector<glm::vec3>& points, const std::vector<glm::vec3>* normals) {
    if (path == nullptr || points.empty()) return;
    for (std::size_t k = 0; k < points.size(); ++k) {
      engine::ControlPoint point = engine::ControlPoint::FromPosition(points[k]);
      // The file should carry one normal per tube point; a short list keeps the default up.
      if (normals != nullptr && k < normals->size()) point.normal = (*normals)[k];
      path->SetPoint(k, point);
    }
    path->Rebuild();
  };
  if (pathsInSpace) {
    restore(_movePath, roadData->roadRoutePoints, nullptr);
    restore(_refSpline[0], roadData->roadModelPoints, nullptr);
    restore(_refSpline[1], roadData->roadTubePoints, &roadData->roadTubeNormal);
    // Without this the end-of-road trigger of an expanded road would stay at the set-up
    // junction and speed the balls up in the middle of a loop.
    SetRouteTrigger();
  }

  // Pins 1 .. numOfPin - 1 come back at their slots; pin 0 belongs to the set-up. Pins
  // and balls are held to the limits of the loops restored, which every saved road keeps.
  if (pinObj) {
    const int maxPins = PerLoop(roadModel.MaxPinPerRoute, expandTimes);
    const int pins = std::min(roadData->numOfPin, maxPins);
    if (roadData->numOfPin > maxPins)
      note("numOfPin " + std::to_string(roadData->numOfPin) + " taken as " + std::to_string(pins) +
           " (the pin limit)");
    for (int l = static_cast<int>(_pinsOnMap.size()); l < pins; ++l) _pinsOnMap.push_back(&MakePin(l));
  }
  for (PinControl* pin : _pinsOnMap)
    if (pin->positioner != nullptr) pin->positioner->ApplyPose();

  PoolManager* pool = PoolManager::Instance();
  if (pool == nullptr || _ballsPrefab.empty()) return;
  const std::size_t maxBalls = static_cast<std::size_t>(std::max(PerLoop(roadModel.MaxBallPerRoute, expandTimes), 0));
  for (const std::shared_ptr<BallModel>& saved : roadData->balls) {
    if (saved == nullptr) continue;
    if (_ballsOnMap.size() >= maxBalls) {
      note(std::to_string(roadData->balls.size()) + " balls taken as " + std::to_string(maxBalls) +
           " (the ball limit)");
      break;
    }
    BallControl* ball = pool->CheckAndGetBallFromPool(_ballsPrefab[0], glm::vec3(0.0f), &transform());
    ball->SetBallModel(roadModel.Map, saved->BType);
    _ballsOnMap.push_back(ball);
  }
}

void RoadManager::SaveRoadData() {
  RoadData = CaptureRoadData();
  if (GameManager* game = GameManager::Instance()) game->SavePlayerData();
}

int RoadManager::CalcPriceCost(ButtonType bttype) const {
  switch (bttype) {
    case ButtonType::ADDBALL:
      return EconomyData::GetAddBallPrice(IntMath::SaturatingAdd(addBallCount, 1));
    case ButtonType::ADDPIN:
      return EconomyData::GetAddPinPrice(IntMath::SaturatingAdd(addPinCount, 1));
    case ButtonType::ADDROUTE:
      return EconomyData::GetAddRoutePrice(IntMath::SaturatingAdd(roadModel.Map, 1),
                                           IntMath::SaturatingAdd(expandTimes, 1));
    case ButtonType::MERGEBALL:
      return EconomyData::GetMergeBallPrice(IntMath::SaturatingAdd(mergeBallCount, 1));
    default:
      return 0;
  }
}

int RoadManager::SumBallIncome() const {
  const std::uint64_t writes = BallControl::ModelWrites();
  if (incomeSummed_ && incomeSummedWrites_ == writes && incomeSummedBalls_.size() == _ballsOnMap.size() &&
      std::equal(_ballsOnMap.begin(), _ballsOnMap.end(), incomeSummedBalls_.begin()))
    return incomeSum_;
  int total = 0;
  for (const BallControl* ball : _ballsOnMap) total = IntMath::SaturatingAdd(total, ball->GetBallModel().Income);
  incomeSummedBalls_.assign(_ballsOnMap.begin(), _ballsOnMap.end());
  incomeSummedWrites_ = writes;
  incomeSummed_ = true;
  incomeSum_ = total;
  return total;
}

float RoadManager::CalcMapIncome() {
  BallsIncome = SumBallIncome();
  const float length = _movePath != nullptr ? _movePath->CalculateLength(0.0, 1.0) : 0.0f;
  const float speed = _ballsPrefab.empty() ? 0.0f : _ballsPrefab[0].config.speed;
  return EconomyData::GetMapIncome(length, speed, static_cast<int>(_pinsOnMap.size()), BallsIncome);
}

int RoadManager::CalcSpecialPrice() const {
  const int base = EconomyData::GetSpecialBallPrice(SumBallIncome(), static_cast<int>(_pinsOnMap.size()));
  return EconomyData::SpecialPriceWithMarkup(base);
}
