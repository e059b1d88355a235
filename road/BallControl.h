#pragma once
// A ball: follows its road's move path in endless laps, pays its income at every pin it
// touches, and carries the signals with which it enters and leaves the road's circuit.
// It owns its BallModel for its whole life; the road's saved state lists that record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/BallModel.h"
#include "core/GameEnums.h"
#include "engine/scene/Component.h"

namespace engine {
class Collider;
class GameObject;
class PathFollower;
class Rigidbody;
class Trail;
}  // namespace engine

class BallVisualModel;

class BallControl : public engine::Component {
 public:
  BallControl();

  std::shared_ptr<BallModel> _model = std::make_shared<BallModel>();
  engine::GameObject* ModelObj = nullptr;
  engine::GameObject* SkinSlime = nullptr;
  engine::GameObject* SkinFruit = nullptr;
  std::vector<BallVisualModel*> ballVisuals;
  engine::PathFollower* _follower = nullptr;
  engine::Rigidbody* _rigidbody = nullptr;
  engine::Collider* _ballColl = nullptr;
  engine::Trail* _vfxTrail = nullptr;
  float speed = 4.0f;
  float angle = 6.0f;
  bool isForceRotate = true;
  float _dropSpeed = 0.0f;
  // Set by the pool when it takes the ball back, cleared when it hands it out: a ball
  // that is only switched off (a merge hides its balls a second before returning them)
  // is not free.
  bool inPool = false;
  // Scratch of the ball-places count (ForEachMisplacedBall): how many places hold the
  // ball in this check.
  mutable int validationPlaces = 0;
  // Real seconds the look takes to ease onto the ball after the road grew under it.
  float lookGlideTime = 0.3f;

  const BallModel& GetBallModel() const { return *_model; }

  // Puts the ball on the current road's move path at distance and makes it roll.
  void OnInitGame(float distance, ThemeSkin skin);
  // Binds the follower to the current road's move path at distance.
  void InitPath(float distance);
  void ChangeModelSkin(ThemeSkin skin);
  // Rolling on or off: following, collider, and (inverted) the kinematic flag.
  void IsPhysicsMode(bool on);
  // The per-frame rolling look.
  void PathMove();
  void ForceBallToRotate();
  // Gives the ball its map and level; its income and look follow from both.
  void SetBallModel(int map, BallModelType type);
  // Counts SetBallModel calls of every ball, the one way a ball's level and income
  // change: sums and lists made from the balls stand while it and the list of balls do.
  static std::uint64_t ModelWrites() { return modelWrites_; }
  void SetBallVisual(int id, BallVisualModel* visual);
  void OnStartRoute();
  void OnEndRouteReach();
  void ChangeTrailColor();
  void ShowTrail(bool shown);

  // The look (the skins and the trail) is only a picture of the ball: the ball itself,
  // its follower and its collider stand where the game put it. When the road grows, a
  // ball may be put a little elsewhere on the new road; its look then stays where it
  // was shown and eases onto the ball within lookGlideTime, so nothing visibly jumps.
  // Where the ball is shown: its shown skin's world position.
  glm::vec3 LookPosition() const;
  // The ball has just been put somewhere else; its look was at shownAt.
  void GlideLookFrom(glm::vec3 shownAt);
  // The look back on the ball at once (a ball placed anew, or put back in the pool).
  void EndLookGlide();
  void LateUpdate() override;

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void CollectMoney();
  void PlaceLook(glm::vec3 offset);

  // The look's offset from the ball when the glide began, and the real seconds left.
  glm::vec3 glideFrom_{0.0f};
  float glideLeft_ = 0.0f;

  // Reused for the money label's text, so a pin touch builds it without a new buffer.
  std::string labelText_;

  static inline std::uint64_t modelWrites_ = 0;
};
