#include "road/BallControl.h"

#include <cstdint>
#include <string>

#include "core/EconomyData.h"
#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/path/PathFollower.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Trail.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "road/BallVisualModel.h"
#include "road/PinControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "services/AudioManager.h"
#include "services/VelkGameCore.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kMoneyPref = "Money";

RoadManager* RoadInPlay() {
  const GameManager* game = GameManager::Instance();
  return game != nullptr ? game->RoadManager() : nullptr;
}

// The catalogue has one cell per level.
constexpr int kCatalogueCount = kBallLevelCount;

int VisualIndex(const BallModel& model) { return static_cast<int>(model.BType) + model.Map * kCatalogueCount; }

// "$" and the money text of amount, written into the ball's reused buffer. Money texts
// fit a string's own small buffer, so a pin touch puts nothing on the heap.
const std::string& MoneyText(std::string& out, int amount) {
  const std::string digits = VelkCore::VelkGameCore::ConvertLongNumToMoneyText(amount, 2);
  out.assign(1, '$');
  out.append(digits.data(), digits.size());
  return out;
}

}  // namespace

// LateUpdate only eases the look during a glide: the scene leaves it out otherwise.
BallControl::BallControl() { PauseCallbacks(engine::kCallbackLateUpdate); }

void BallControl::InitPath(float distance) {
  if (_rigidbody == nullptr) _rigidbody = gameObject().GetComponent<engine::Rigidbody>();
  if (_follower == nullptr) _follower = gameObject().GetComponent<engine::PathFollower>();
  if (_follower == nullptr) return;
  const RoadManager* road = RoadInPlay();
  engine::Path* movePath = road != nullptr ? road->MovePath() : nullptr;
  if (_follower->GetPath() == nullptr || _follower->GetPath() != movePath) _follower->SetPath(movePath);
  if (const GameManager* game = GameManager::Instance()) _follower->followSpeed = game->defaultSpeedGlobal;
  _follower->SetDistance(distance);
  ShowTrail(engine::Time::GetTimeScale() > 1.0f);
}

void BallControl::IsPhysicsMode(bool on) {
  if (_follower != nullptr) _follower->follow = on;
  if (_ballColl != nullptr) _ballColl->SetEnabled(on);
  if (_rigidbody != nullptr) _rigidbody->isKinematic = !on;
}

void BallControl::ChangeModelSkin(ThemeSkin skin) {
  for (engine::GameObject* s : {ModelObj, SkinSlime, SkinFruit})
    if (s != nullptr) s->SetActive(false);
  engine::GameObject* shown = skin == ThemeSkin::FRUIT ? SkinFruit : skin == ThemeSkin::SLIME ? SkinSlime : ModelObj;
  if (shown != nullptr) shown->SetActive(true);
}

void BallControl::ChangeTrailColor() {
  const PoolManager* pool = PoolManager::Instance();
  if (_vfxTrail == nullptr || pool == nullptr) return;
  const glm::vec4 colour = pool->GetTrailColor(VisualIndex(*_model));
  _vfxTrail->startColor = colour;
  _vfxTrail->endColor = glm::vec4(colour.x, colour.y, colour.z, 0.0f);
}

void BallControl::ShowTrail(bool shown) {
  if (_vfxTrail != nullptr) _vfxTrail->gameObject().SetActive(shown);
}

void BallControl::OnInitGame(float distance, ThemeSkin skin) {
  EndLookGlide();
  InitPath(distance);
  IsPhysicsMode(true);
  ChangeModelSkin(skin);
  if (_follower != nullptr) _follower->ApplyPose();
  ChangeTrailColor();
}

void BallControl::SetBallModel(int map, BallModelType type) {
  _model->Map = map;
  _model->BType = type;
  _model->Income = EconomyData::GetBallIncome(*_model);
  ++modelWrites_;
  BallVisualModel* visual = nullptr;
  for (BallVisualModel* candidate : ballVisuals) {
    if (candidate != nullptr && candidate->gameObject().activeSelf()) {
      visual = candidate;
      break;
    }
  }
  SetBallVisual(VisualIndex(*_model), visual);
}

void BallControl::SetBallVisual(int id, BallVisualModel* visual) {
  const PoolManager* pool = PoolManager::Instance();
  if (visual == nullptr || pool == nullptr) return;
  if (const BallVisualModel* look = pool->GetBallVisualData(id)) visual->TakeLook(*look);
}

void BallControl::PathMove() {
  // The spin is only a picture.
  if (!scene().drawn) return;
  if (_follower != nullptr && _follower->GetPath() != nullptr && isForceRotate) ForceBallToRotate();
}

void BallControl::ForceBallToRotate() {
  const bool plain = ModelObj != nullptr && ModelObj->activeSelf();
  const bool slime = SkinSlime != nullptr && SkinSlime->activeSelf();
  const bool fruit = SkinFruit != nullptr && SkinFruit->activeSelf();
  if (!plain && !slime && !fruit) return;
  // Per frame, not per second: the look follows the frame rate like the game always has.
  // The skins sit at the ball's centre, so turning one about an axis through the centre
  // is turning it in place.
  const float step = angle * engine::Time::GetTimeScale();
  const glm::vec3 across = _follower->CurrentSample().right;
  if (plain) ModelObj->transform().Rotate(across, step);
  if (slime) SkinSlime->transform().Rotate(SkinSlime->transform().Up(), step * 0.5f);
  if (fruit) SkinFruit->transform().Rotate(across, step);
}

glm::vec3 BallControl::LookPosition() const {
  for (const engine::GameObject* skin : {ModelObj, SkinSlime, SkinFruit})
    if (skin != nullptr && skin->activeSelf()) return skin->transform().GetPosition();
  return transform().GetPosition();
}

void BallControl::PlaceLook(glm::vec3 offset) {
  const glm::vec3 at = transform().GetPosition() + offset;
  for (engine::GameObject* part : {ModelObj, SkinSlime, SkinFruit})
    if (part != nullptr) part->transform().SetPosition(at);
  if (_vfxTrail != nullptr) _vfxTrail->transform().SetPosition(at);
}

void BallControl::GlideLookFrom(glm::vec3 shownAt) {
  const glm::vec3 offset = shownAt - transform().GetPosition();
  // Already on the ball: nothing to ease.
  if (glideLeft_ <= 0.0f && offset == glm::vec3(0.0f)) return;
  if (!(lookGlideTime > 0.0f)) {
    EndLookGlide();
    return;
  }
  glideFrom_ = offset;
  glideLeft_ = lookGlideTime;
  ResumeCallbacks(engine::kCallbackLateUpdate);
  PlaceLook(offset);
}

void BallControl::EndLookGlide() {
  glideLeft_ = 0.0f;
  PauseCallbacks(engine::kCallbackLateUpdate);
  glideFrom_ = glm::vec3(0.0f);
  for (engine::GameObject* part : {ModelObj, SkinSlime, SkinFruit})
    if (part != nullptr) part->transform().SetLocalPosition(glm::vec3(0.0f));
  if (_vfxTrail != nullptr) _vfxTrail->transform().SetLocalPosition(glm::vec3(0.0f));
}

// After the followers have moved, so the look eases onto where the ball now stands. Real
// time: the glide takes as long at any speed-up.
void BallControl::LateUpdate() {
  if (glideLeft_ <= 0.0f) return;
  glideLeft_ -= engine::Time::UnscaledDeltaTime();
  if (glideLeft_ <= 0.0f) {
    EndLookGlide();
    return;
  }
  // Smoothstep from the full offset down to none: no jolt as it starts or as it lands.
  const float s = glideLeft_ / lookGlideTime;
  PlaceLook(glideFrom_ * (s * s * (3.0f - 2.0f * s)));
}

void BallControl::OnStartRoute() {
  if (_follower != nullptr) _follower->followSpeed = speed;
  if (_ballColl != nullptr) _ballColl->SetEnabled(true);
}

void BallControl::OnEndRouteReach() {
  RoadManager* road = RoadInPlay();
  if (road != nullptr && road->CheckQueueBall()) road->AddBallToQueueList(_model, this, false);
}

void BallControl::CollectMoney() {
  // Money is one 32-bit amount; a sum past its range stops at the top instead of wrapping.
  const int before = engine::PlayerPrefs::GetInt(kMoneyPref, 0);
  const int money = IntMath::SaturatingAdd(before, _model->Income);
  if (GameManager* game = GameManager::Instance()) game->moneyFlows.pins += std::int64_t{money} - before;
  UIManager* hud = UIManager::Instance();
  if (hud != nullptr) {
    if (!hud->RefreshWaitsForFrame()) hud->ShowMoney(money);
    hud->ShakeMoneyIcon();
  }
  engine::PlayerPrefs::SetInt(kMoneyPref, money);
  // The HUD re-decides which priced buttons the new sum affords.
  if (UIManager::_OnUpdatePriceButton.HasCallbacks()) UIManager::_OnUpdatePriceButton.Invoke();
}


void BallControl::OnTriggerEnter(engine::Collider& other) {
  const std::string& tag = other.gameObject().tag;
  if (tag == "Pin") {
    if (AudioManager* audio = AudioManager::ADInstance()) audio->PlayAudio(EAudioType::PinTouch);
    CollectMoney();
    if (GameManager* game = GameManager::Instance()) ++game->pinContactCount;
    PoolManager* pool = PoolManager::Instance();
    // The money label that rises from the pin is only a picture.
    if (pool != nullptr && scene().drawn) {
      engine::RectTransform* label =
          pool->ShowMoneyTxtAtPin(other.transform().GetPosition(), MoneyText(labelText_, _model->Income));
      PinControl* pin = other.gameObject().GetComponent<PinControl>();
      if (label != nullptr && pin != nullptr) {
        pin->ShowIncome(*label);
        StartTask(pin->LookAtCam(label));
      }
    }
  }
  GameManager* game = GameManager::Instance();
  if (tag == "EndRoute" && _follower != nullptr && game != nullptr) game->followSpeedMultil = 1.5f;
  if (tag == "StartRoute" && _follower != nullptr) {
    if (game != nullptr) game->followSpeedMultil = 1.0f;
    // The start trigger is where a lap begins: the ball takes its own speed there.
    OnStartRoute();
  }
}
