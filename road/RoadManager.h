#pragma once
// The road controller of one map: its paths, balls, queue, pins and counters. The
// scene holds one per map; only the current map's road object is active, the others
// keep everything in memory while hidden.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "core/BallModel.h"
#include "core/GameEnums.h"
#include "core/RoadControlData.h"
#include "core/RoadModel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"
#include "engine/scene/Template.h"
#include "road/BallTemplate.h"
#include "road/PinTemplate.h"

namespace engine {
class GameObject;
class Input;
class Path;
class Transform;
struct Touch;
}  // namespace engine

class BallCollCheck;
class BallControl;
class BallVisualModel;
class PinControl;

class RoadManager : public engine::Component {
 public:
  using PinTemplate = engine::Template<PinControl, PinTemplateConfig>;

  engine::Hook _onCheckButtonEvent;
  RoadModel roadModel;
  std::shared_ptr<RoadControlData> RoadData = std::make_shared<RoadControlData>();
  std::array<engine::Path*, 2> _refSpline{};  // road path, tube path
  engine::Path* _movePath = nullptr;
  std::vector<glm::vec3> _splinePoints;
  engine::Path* _routeToAdd = nullptr;
  PinTemplate pinObj;
  BallControl* startBall = nullptr;
  std::vector<PinControl*> _pinsOnMap;
  std::vector<BallTemplate> _ballsPrefab;
  std::vector<BallControl*> _ballsOnMap;
  BallCollCheck* _ballQueueCheck = nullptr;
  std::vector<BallCollCheck*> _ballCollChecks;
  std::vector<BallControl*> QueueBalls;
  BallCollCheck* startTrigger = nullptr;
  engine::GameObject* endTrigger = nullptr;
  int startId = 0;
  int expandTimes = 0;
  float rotateSpeed = 0.0f;
  engine::Transform* tranfMergeView = nullptr;
  bool isHeldDown = false;
  std::vector<BallControl*> _mergeBalls;
  engine::GameObject* _vfxMerge = nullptr;
  BallVisualModel* mergeBallModelShow = nullptr;
  std::shared_ptr<BallModel> _ballModelToMerge = std::make_shared<BallModel>();
  std::shared_ptr<BallModel> _ballModelToAdd = std::make_shared<BallModel>();
  ThemeSkin themeSkin = ThemeSkin::DEFAULT;
  int MaxBall = 0;
  int MaxPin = 0;
  int BallLevel = 0;
  int CurrentTotalBall = 0;
  int addBallCount = 0;
  int addPinCount = 0;
  int mergeBallCount = 0;
  // Balls the extra-ball offer gave since start (not saved: the play checks count with it).
  int grantedBallCount = 0;
  engine::Transform* transfViewPoint = nullptr;
  float camViewSize = 0.0f;
  glm::vec3 camOffset{0.0f};
  glm::vec3 camRotOffset{0.0f};
  float DropSpeed = 0.0f;
  int BallsIncome = 0;
  std::optional<int> touchID;
  float preSpeed = 0.0f;
  bool haveSpace = true;
  bool haveQueueBalls = false;
  bool canMerge = false;
  float mouseStartPos = 0.0f;
  glm::vec3 camStartRot{0.0f};
  bool onMerge = false;
  bool onFollow = false;
  bool speedOn = false;
  float roadPointHeightDrop = 0.0f;
  float tubeHeightDrop = 0.0f;

  engine::Path* MovePath() const { return _movePath; }
  const std::vector<PinControl*>& PinsOnMap() const { return _pinsOnMap; }
  const std::vector<BallControl*>& BallsOnMap() const { return _ballsOnMap; }
  // The three balls of a running merge (empty when none runs).
  const std::vector<BallControl*>& MergingBalls() const { return mergingBalls_; }
  BallCollCheck* BallCollDistanceCheck() const { return _ballQueueCheck; }
  int ExpndTimes() const { return expandTimes; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Balls and queue (each frame, current road only).
  void MoveBallByPath();
  // The add-ball button's action: a level-1 ball at the top of the queue, if there is room.
  void AddBall();
  // Puts exitBall (a ball leaving the road) or, without one, a new ball of model's map
  // and level at the top of the queue, and starts a queue task.
  void AddBallToQueueList(const std::shared_ptr<BallModel>& model, BallControl* exitBall, bool isMerge);
  void AddBallToMap(BallControl* ball);
  // Whether a ball reaching the end of the move path goes to the queue.
  bool CheckQueueBall();
  bool CheckBallSpaceToAdd();
  bool CheckTotalBall() const { return CurrentTotalBall < MaxBall; }
  // Drops the queue each frame and admits its front ball when the entrance is clear.
  engine::Task CourtnQueueBall();

  // Route expansion: one more loop of road, up to the map's limit.
  void AddRouter();
  bool IsMaxExpendRoute() const { return expandTimes >= roadModel.MaxExpends; }

  // A one-finger horizontal drag turns the view pivot (each frame, after all per-frame work).
  void RotateViewControl();

  // Merging: the highest unlocked level below 8 with three or more balls on the road.
  // Reads the catalogue cells' ball lists, which the HUD refreshes first every frame.
  bool CheckMergePossible();
  // The merge button's action: the first three candidates become one ball of the next
  // level, queued about 3 s of scaled time later. Ignored while a merge runs.
  void MergeBall();
  engine::Task CourtMergeBall(std::vector<BallControl*> numOfMerge);
  // BallLevel := the level the catalogue reports after unlocking btype.
  void CheckBallLevelUnlock(BallModelType btype);
  void RemoveBallOnMap(const std::vector<BallControl*>& balls);
  void ResetBallMergeModel();
  // Pulls the balls towards tranfMergeView for duration seconds, faster as time runs out.
  engine::Task CourtnBallsFollow(std::vector<BallControl*> balls, float duration);

  // Tap speed-up: each physics step, a touch beginning on the play area starts it.
  void ControlTap();
  engine::Task CourtnIncreseSpeed();

  // Pins and limits.
  void AddPin();
  bool IsMaxPin();
  bool IsMaxBall();

  // Captures the road's state into a new record and writes the save file.
  void SaveRoadData();

  // Puts the road in its playing state; runs before the first frame and at each switch to it.
  void StartGameInit();
  // Rebuilds the move path from the road path's points followed by the tube path's.
  void GetAllPoints();
  // Fills the route-to-add path with the road's own points from startId (a set-up step).
  void GetRoutePoints();
  // A new record of the road as it stands: counters, its balls' own records, pins, paths.
  std::shared_ptr<RoadControlData> CaptureRoadData() const;
  // Rebuilds the road from a saved record: counters, the three paths, pins and balls.
  // Whatever the record claims is held to what this road allows: loops to MaxExpends,
  // pins and balls to the limits of that many loops; paths with more points than a fully
  // grown road has, or with positions far off any road, are not restored. Each correction
  // is said once on stderr.
  void LoadRoadData(const std::shared_ptr<RoadControlData>& roadData);

  // The most control points a saved record of this road may give each path: the set-up
  // road with every loop added, the tube, and the two together for the move path. Taken
  // from the set-up paths the first time it is asked (the set-up asks at once).
  struct PathLimits {
    std::size_t road = 0;
    std::size_t tube = 0;
    std::size_t move = 0;
  };
  const PathLimits& SavedPathLimits();
  // No saved or set-up point lies further than this from the origin on any axis.
  static constexpr float kMaxSavedCoordinate = 1.0e7f;

  int CalcPriceCost(ButtonType bttype) const;
  float CalcMapIncome();
  int CalcSpecialPrice() const;

 private:
  void SetRouteTrigger();
  void ResetBallAddModel();
  // Subscribed to _onCheckButtonEvent: the HUD refreshes its offer buttons.
  void CheckButtonInteract();
  static void SetSplinePointPos(engine::Path* spline, std::size_t id, glm::vec3 pos);
  // Every ball on the road takes its place on the rebuilt move path: where it stood on
  // the old one (oldPoints, oldLength), as near as the new path passes.
  void UpdateBalRoute(const std::vector<glm::vec3>& oldPoints, double oldLength);
  void CamViewUpdate();
  // A copy of the pin template at slot index, placed and turned the same way for a
  // purchase and a restore.
  PinControl& MakePin(int index);
  // A limit per loop times the loops of a road with expandTimes loops added.
  static int PerLoop(int perRoute, int expandTimes);
  // The saturated sum of the balls' incomes, made again only when the list of balls on
  // the road or some ball's model changed (the HUD asks every frame, for every road).
  int SumBallIncome() const;
  mutable std::vector<BallControl*> incomeSummedBalls_;
  mutable std::uint64_t incomeSummedWrites_ = 0;
  mutable bool incomeSummed_ = false;
  mutable int incomeSum_ = 0;
  // The tutorial hand goes away once the player has done what it points at.
  static void HideHandGuide();
  static bool SpeedOfferOn();
  // A touch that began since the last physics step. Physics steps do not run in every
  // frame (at 60 frames a second one frame in six has none), so a touch whose Began
  // frame fell between two steps is recognised by its finger being new.
  bool IsNewTapTouch(const engine::Touch& touch) const;
  // Went down on the play area, and no full-screen ad took it away.
  static bool IsPlayAreaTouch(const engine::Input& input, const engine::Touch& touch);
  void RememberTapFingers(const engine::Input& input);
  bool AnyTouchBegan() const;

  // The three balls of the running merge: off the road, not yet one ball in the queue.
  // A save made meanwhile keeps them, so a run that ends mid-merge loses no ball.
  std::vector<BallControl*> mergingBalls_;
  std::optional<PathLimits> pathLimits_;

  // Fingers down at the last physics step of this road; none when it has just been shown.
  static constexpr std::size_t kTapFingers = 10;
  std::array<int, kTapFingers> tapFingers_{};
  std::size_t tapFingerCount_ = 0;
};
