#include "core/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "core/VelkUtilies.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Material.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "engine/scene/Mesh.h"
#include "road/RoadManager.h"
#include "road/SpecialBallControl.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"

GameManager* GameManager::instance = nullptr;

namespace {

constexpr int kStartMoney = 120;
constexpr const char* kMoneyKey = "Money";
constexpr const char* kSaveDataKey = "savedata";
constexpr const char* kFirstOpenKey = "firstopen";
constexpr const char* kSkyTint = "_Tint";

}  // namespace

GameManager::~GameManager() {
  if (instance == this) instance = nullptr;
}

void GameManager::Awake() {
  if (instance == nullptr) instance = this;
  engine::Time::SetTargetFrameRate(60);
}

void GameManager::Start() {
  if (engine::Camera* camera = engine::Camera::Main()) {
    camStartPos = camera->transform().GetPosition();
    camStartRot = camera->transform().GetEulerAngles();
    camViewSize = camera->orthographicSize;
  }
  LoadPlayerData();
  roadManager = _lstRoadMap.empty() ? nullptr : _lstRoadMap[0];
  for (::RoadManager* road : _lstRoadMap) road->StartGameInit();
  if (UIManager* hud = UIManager::Instance())
    UIManager::_OnUpdateIncome.Add(this, [hud] { hud->CheckMapActiveIncome(); });
  TintSky();
  onBallSpeedChange.Add(this, [this] { SetBallOnMapSpeed(); });
  CheckRetentionDate();
  ResetCameraView();
}

void GameManager::Update() {
  if (roadManager != nullptr) roadManager->MoveBallByPath();
  if (UIManager* hud = UIManager::Instance()) hud->UpdateButtonPrice();
}

void GameManager::FixedUpdate() {
  if (roadManager != nullptr) roadManager->ControlTap();
}

glm::vec3 GameManager::LabelLookTarget() {
  if (transfMergePos == nullptr) return labelLookTarget_;
  const std::uint64_t version = transfMergePos->WorldVersion();
  if (transfMergePos != labelLookFrom_ || version != labelLookVersion_) {
    labelLookTarget_ = transfMergePos->GetPosition() + transfMergePos->Forward() * 50.0f;
    labelLookFrom_ = transfMergePos;
    labelLookVersion_ = version;
  }
  return labelLookTarget_;
}

void GameManager::LateUpdate() {
  if (roadManager != nullptr) roadManager->RotateViewControl();
  UIManager::_OnUpdateIncome.Invoke();
  if (UIManager* hud = UIManager::Instance()) hud->TutorialHand();
}

void GameManager::RoadAddBall() {
  if (roadManager != nullptr) roadManager->AddBall();
}

void GameManager::RoadAddPin() {
  if (roadManager != nullptr) roadManager->AddPin();
}

void GameManager::RoadAddRoute() {
  if (roadManager != nullptr) roadManager->AddRouter();
}

void GameManager::RoadMergeBall() {
  if (roadManager != nullptr) roadManager->MergeBall();
}

void GameManager::OnDestroy() {
  UIManager::_OnUpdateIncome.RemoveAll(this);
  onBallSpeedChange.RemoveAll(this);
}

void GameManager::OnApplicationQuit() { engine::PlayerPrefs::SetInt(kFirstOpenKey, 1); }

void GameManager::CheckRetentionDate() {
  // 0 exactly during the first run after installation, until the application quits.
  engine::PlayerPrefs::SetInt(kFirstOpenKey, engine::PlayerPrefs::HasKey(kFirstOpenKey) ? 1 : 0);
}

void GameManager::TintSky() {
  if (skyBoxMat == nullptr || currentMapId < 0 || currentMapId >= static_cast<int>(skyMapColors.size())) return;
  skyBoxMat->SetColor(kSkyTint, skyMapColors[static_cast<std::size_t>(currentMapId)]);
}

bool GameManager::CheckMapUnlocked() const { return currentMapId + 1 < PlayerSaveData.numMapUnlock; }

void GameManager::ChangeMap(int increment) {
  if (roadManager == nullptr || _lstRoadMap.empty()) return;
  if (currentMapId + increment >= PlayerSaveData.numMapUnlock) {
    // The map is unlocked now; the view stays until the next press.
    PlayerSaveData.numMapUnlock += increment;
    SavePlayerData();
    return;
  }
  // Hiding a road stops its merge for good: its three balls would never return to the
  // pool, and the road would stay "merging", its map buttons hidden, for the rest of the
  // run. The HUD hides the map buttons during a merge; this holds for any other caller.
  if (roadManager->onMerge) return;
  currentMapId = roadManager->roadModel.Map;
  roadManager->gameObject().SetActive(false);
  currentMapId = std::clamp(currentMapId + increment, 0, static_cast<int>(_lstRoadMap.size()) - 1);
  roadManager = _lstRoadMap[static_cast<std::size_t>(currentMapId)];
  roadManager->gameObject().SetActive(true);
  roadManager->StartGameInit();
  if (SpecialBall != nullptr && SpecialBall->renderer != nullptr &&
      static_cast<std::size_t>(currentMapId) < SpecialBall->materials.size())
    SpecialBall->renderer->SetMaterial(SpecialBall->materials[static_cast<std::size_t>(currentMapId)]);
  engine::Time::SetTimeScale(1.0f);
  ResetCameraView();
  TintSky();
  if (UIManager* hud = UIManager::Instance())
    if (hud->_btnNextmap != nullptr) hud->_btnNextmap->GetNextMapCost();
  UIManager::_OnUpdatePriceButton.Invoke();
  UIManager::_OnUpdateButton.Invoke();
  UIManager::_OnUpdateOfferButon.Invoke();
}

void GameManager::SetBallOnMapSpeed() { engine::Time::SetTimeScale(CurrentMultil()); }

float GameManager::SpeedCalculate() const {
  return defaultSpeedGlobal * speedOfferMultil * speedTapMultil * followSpeedMultil;
}

float GameManager::CurrentMultil() const { return speedOfferMultil * speedTapMultil * followSpeedMultil; }

void GameManager::ResetCameraView() {
  if (roadManager == nullptr) return;
  const float n = static_cast<float>(roadManager->expandTimes);
  // The camera hangs under the view pivot, so the pivot is squared first: placing the
  // camera and then turning the pivot back would swing the camera away again.
  if (roadManager->transfViewPoint != nullptr) {
    roadManager->transfViewPoint->SetEulerAngles(glm::vec3(0.0f));
    roadManager->transfViewPoint->SetPosition(glm::vec3(0.0f, 0.0f, 3.5f));
  }
  engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return;
  camera->transform().SetPosition(camStartPos + roadManager->camOffset * n);
  camera->transform().SetEulerAngles(camStartRot + roadManager->camRotOffset * n);
  camera->orthographicSize = camViewSize + roadManager->camViewSize * n;
}

void GameManager::SetStartMoney() { engine::PlayerPrefs::SetInt(kMoneyKey, kStartMoney); }

void GameManager::InitialiseProgress() {
  PlayerSaveData.numMapUnlock = 1;
  if (!_lstRoadMap.empty()) PlayerSaveData.roadsUnlock.push_back(_lstRoadMap[0]->RoadData);
  VelkUtilies::SaveData(PlayerSaveData, saveName);
  engine::PlayerPrefs::SetInt(kSaveDataKey, 1);
  SetStartMoney();
}

void GameManager::LoadPlayerData() {
  // A save whose main copy is gone but whose backup survived is still the player's.
  if (!VelkUtilies::CheckExitsData(saveName) && !VelkUtilies::CheckExitsData(saveName + ".bak")) {
    InitialiseProgress();
    return;
  }
  const engine::LoadStatus status = VelkUtilies::LoadData(saveName, PlayerSaveData);
  if (status == engine::LoadStatus::Unusable) {
    // Neither the file nor its backup could be read (both are kept aside). Start the
    // roads afresh but keep the money the player had, which lives in the preferences.
    const bool hadProgress = engine::PlayerPrefs::GetInt(kSaveDataKey, 0) != 0;
    const int money = engine::PlayerPrefs::GetInt(kMoneyKey, 0);
    std::fprintf(stderr, "pinspiral: starting the roads afresh%s\n", hadProgress ? "; money kept" : "");
    PlayerSaveData.roadsUnlock.clear();
    InitialiseProgress();
    if (hadProgress) engine::PlayerPrefs::SetInt(kMoneyKey, money);
    return;
  }
  if (engine::PlayerPrefs::GetInt(kSaveDataKey, 0) == 0) {
    InitialiseProgress();
    return;
  }
  // A file from elsewhere may claim more maps than the scene has, or none.
  PlayerSaveData.numMapUnlock = std::clamp(PlayerSaveData.numMapUnlock, 1, std::max<int>(1, static_cast<int>(_lstRoadMap.size())));
  const std::size_t restored = std::min({static_cast<std::size_t>(PlayerSaveData.numMapUnlock), PlayerSaveData.roadsUnlock.size(), _lstRoadMap.size()});
  for (std::size_t i = 0; i < restored; ++i) _lstRoadMap[i]->LoadRoadData(PlayerSaveData.roadsUnlock[i]);
}

void GameManager::SavePlayerData() {
  const std::size_t unlocked = std::min(static_cast<std::size_t>(std::max(PlayerSaveData.numMapUnlock, 0)), _lstRoadMap.size());
  for (std::size_t i = 0; i < unlocked; ++i) {
    if (i < PlayerSaveData.roadsUnlock.size())
      PlayerSaveData.roadsUnlock[i] = _lstRoadMap[i]->RoadData;
    else
      PlayerSaveData.roadsUnlock.push_back(_lstRoadMap[i]->RoadData);
  }
  VelkUtilies::SaveData(PlayerSaveData, saveName);
}
