#include "core/GameManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/IntMath.h"
#include "core/VelkUtilies.h"
#include "engine/base/Assert.h"
#include "engine/path/Path.h"
#include "engine/path/PathFollower.h"
#include "engine/platform/CalendarDate.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Material.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "engine/scene/Mesh.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "road/RoadValidation.h"
#include "road/SpecialBallControl.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GoogleAdmobManager.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"

GameManager* GameManager::instance = nullptr;

namespace {

constexpr int kStartMoney = 120;
constexpr const char* kMoneyKey = "Money";
constexpr const char* kSaveDataKey = "savedata";
constexpr const char* kFirstOpenKey = "firstopen";
constexpr const char* kSkyTint = "_Tint";
// Real seconds between two interstitials.
constexpr float kInterstitialInterval = 90.0f;
constexpr float kNetworkCheckDelay = 20.0f;
constexpr int kCheckpointCount = 20;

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
  RestoreMoneyFlows();
  started_ = true;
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
  InterstialAdInterval();
  if (UIManager* hud = UIManager::Instance()) hud->UpdateButtonPrice();
}

void GameManager::FixedUpdate() {
  if (roadManager != nullptr) roadManager->ControlTap();
#if PINSPIRAL_VALIDATE_ON
  const char* problem = ValidateRoads(_lstRoadMap, PoolManager::Instance());
  PINSPIRAL_VALIDATE(problem == nullptr, problem);
#endif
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
  PlayGameEventReport();
  UIManager::_OnUpdateIncome.Invoke();
  StartNetworkCheck();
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

void GameManager::OnApplicationQuit() {
  engine::PlayerPrefs::SetInt(kFirstOpenKey, 1);
  // The money's totals have moved with every pin since the last purchase: the save goes
  // with the preferences, so the next start finds both books agreeing.
  if (started_) SavePlayerData();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused && started_) SavePlayerData();
}

void GameManager::MoneyFlows::Charge(Purchase kind, std::int64_t amount) {
  const auto k = static_cast<std::size_t>(kind);
  spent[k] += amount;
  ++bought[k];
  charged += amount;
  recentCharges[static_cast<std::size_t>(chargeCount) % recentCharges.size()] = amount;
  ++chargeCount;
}

void GameManager::RestoreMoneyFlows() {
  MoneyTotals& t = PlayerSaveData.moneyTotals;
  // Totals a game could reach (no more than 10^18 each, none of the sums negative but the
  // cheat's), so that their sum cannot overflow; others come from an edited file.
  constexpr std::int64_t kMax = 1'000'000'000'000'000'000;
  const std::int64_t plain[] = {t.pins, t.special, t.spentBall, t.spentPin, t.spentMerge,
                                t.spentLoop, t.spentMap, t.spentSpecial};
  bool usable = t.cheat >= -kMax && t.cheat <= kMax;
  for (const std::int64_t v : plain) usable = usable && v >= 0 && v <= kMax;
  if (!usable) {
    std::fprintf(stderr, "pinspiral: the save's money totals are out of range; they count again from now\n");
    t = MoneyTotals{};
  }
  MoneyFlows flows;
  flows.pins = t.pins;
  flows.special = t.special;
  flows.cheat = t.cheat;
  flows.spent = {t.spentBall, t.spentPin, t.spentMerge, t.spentLoop, t.spentMap, t.spentSpecial};
  for (const std::int64_t v : flows.spent) flows.charged += v;
  // The money the totals count from: a save written at every purchase and at quit gives
  // back its first start; one without totals (or one whose preferences were lost or ran
  // ahead of it) starts the books at the money as loaded.
  flows.start = engine::PlayerPrefs::GetInt(kMoneyKey, 0) - (flows.Income() - flows.charged);
  moneyFlows = flows;
}

void GameManager::StoreMoneyFlows() {
  MoneyTotals& t = PlayerSaveData.moneyTotals;
  const MoneyFlows& f = moneyFlows;
  t.pins = f.pins;
  t.special = f.special;
  t.cheat = f.cheat;
  t.spentBall = f.spent[static_cast<std::size_t>(Purchase::Ball)];
  t.spentPin = f.spent[static_cast<std::size_t>(Purchase::Pin)];
  t.spentMerge = f.spent[static_cast<std::size_t>(Purchase::Merge)];
  t.spentLoop = f.spent[static_cast<std::size_t>(Purchase::Loop)];
  t.spentMap = f.spent[static_cast<std::size_t>(Purchase::Map)];
  t.spentSpecial = f.spent[static_cast<std::size_t>(Purchase::Special)];
}

void GameManager::LogAnalytics(std::string_view name) const {
  if (FireBaseAnalyticsManager* analytics = FireBaseAnalyticsManager::Instance()) analytics->LogEvent(name);
}

std::string GameManager::TodayText() const {
  const engine::Calendar* calendar = scene().GetService<engine::Calendar>();
  return (calendar != nullptr ? calendar->Today() : engine::CalendarDate::LocalToday()).ToIso();
}

void GameManager::CheckRetentionDate() {
  // 0 exactly during the first run after installation, until the application quits.
  engine::PlayerPrefs::SetInt(kFirstOpenKey, engine::PlayerPrefs::HasKey(kFirstOpenKey) ? 1 : 0);
  // Empty until a run first reaches five minutes of play; a text that is no date (an
  // edited save) counts no day either.
  const std::optional<engine::CalendarDate> opened = engine::CalendarDate::ParseIso(PlayerSaveData.dateOpen);
  if (!opened) return;
  const engine::Calendar* calendar = scene().GetService<engine::Calendar>();
  const engine::CalendarDate today = calendar != nullptr ? calendar->Today() : engine::CalendarDate::LocalToday();
  if (*opened >= today) return;
  if (PlayerSaveData.retentionDay < std::numeric_limits<int>::max()) PlayerSaveData.retentionDay += 1;
  PlayerSaveData.dateOpen = today.ToIso();
  SavePlayerData();
  switch (PlayerSaveData.retentionDay) {
    case 1: LogAnalytics("cv_retention_d1"); break;
    case 2: LogAnalytics("cv_retention_d2"); break;
    case 3: LogAnalytics("cv_retention_d3"); break;
    case 5: LogAnalytics("cv_retention_d5"); break;
    case 7: LogAnalytics("cv_retention_d7"); break;
    default: break;
  }
}

// Counted on unscaled time, so a sped-up game still sees an interstitial every 90 real
// seconds; a paused game (time scale 0) counts nothing.
void GameManager::InterstialAdInterval() {
  if (engine::Time::GetTimeScale() > 0.0f) adInterval += engine::Time::UnscaledDeltaTime();
  if (adInterval < kInterstitialInterval) return;
  if (!debugAdsMode)
    if (GoogleAdmobManager* ads = GoogleAdmobManager::Instance()) ads->ShowInterAd();
  adInterval = 0.0f;
}

void GameManager::PlayGameEventReport() {
  const double t = engine::Time::RealtimeSinceStartup();
  if (engine::PlayerPrefs::GetInt(kFirstOpenKey, 0) == 0 && playCheckpoint < kCheckpointCount &&
      t >= 30.0 * playCheckpoint + 30.0) {
    // "checkpoint_00" ... "checkpoint_19", written in place: no text is built per frame.
    char name[] = "checkpoint_00";
    name[11] = static_cast<char>('0' + playCheckpoint / 10);
    name[12] = static_cast<char>('0' + playCheckpoint % 10);
    LogAnalytics(name);
    ++playCheckpoint;
  }
  // Each milestone in the first frame inside its window; a window missed while the
  // application was paused is skipped.
  if (t >= 300.0 && t < 480.0) {
    if (playTimeInMinute < 5) {
      LogAnalytics("cv_play_5min");
      if (PlayerSaveData.retentionDay == 0 && !checkDate) {
        PlayerSaveData.dateOpen = TodayText();
        SavePlayerData();
        LogAnalytics("cv_retention_d0");
        checkDate = true;
      }
      playTimeInMinute = 5;
    }
  } else if (t >= 480.0 && t < 780.0) {
    if (playTimeInMinute < 8) {
      LogAnalytics("cv_play_8min");
      playTimeInMinute = 8;
    }
  } else if (t >= 780.0 && t < 1200.0) {
    if (playTimeInMinute < 13) {
      LogAnalytics("cv_play_13min");
      playTimeInMinute = 13;
    }
  } else if (t >= 1200.0) {
    if (playTimeInMinute < 20) {
      LogAnalytics("cv_play_20min");
      playTimeInMinute = 20;
    }
  }
}

void GameManager::StartNetworkCheck() {
  const UIManager* hud = UIManager::Instance();
  // Without the panel there is nothing to show, so no check is worth starting.
  if (hud == nullptr || hud->_internetRequirePanel == nullptr || hud->_internetRequirePanel->activeSelf()) return;
  StartTask(CheckInternetWhenPlayGame());
}

engine::Task GameManager::CheckInternetWhenPlayGame() {
  co_await engine::WaitRealSeconds(kNetworkCheckDelay);
  // The check's second step waits in this same task rather than in one of its own: a
  // task of its own would take a second frame from the pool, and the pool would grow
  // each time more checks than ever before fall due in one frame.
  co_await engine::EndOfFrame();
  CheckInternetConnection(&GameManager::OnInternetChecked);
}

// Runs at the end of the frame, as the last step of a check.
void GameManager::CheckInternetConnection(InternetCallback callback) {
  engine::Network* network = scene().GetService<engine::Network>();
  // No network service: nothing says the device is offline.
  const bool connected = network == nullptr || network->IsReachable();
  (this->*callback)(connected);
}

// The game never hides the panel again; the player may.
void GameManager::OnInternetChecked(bool connected) {
  if (connected) return;
  if (UIManager* hud = UIManager::Instance())
    if (hud->_internetRequirePanel != nullptr) hud->_internetRequirePanel->SetActive(true);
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
  // The road's record as it is left: the saves made on the other map write it as it
  // stands. Balls that came round into the queue since its last save stand elsewhere
  // in its order now, and a hidden road does not change until it is shown again.
  roadManager->RoadData = roadManager->CaptureRoadData();
  roadManager->gameObject().SetActive(false);
  currentMapId = std::clamp(currentMapId + increment, 0, static_cast<int>(_lstRoadMap.size()) - 1);
  roadManager = _lstRoadMap[static_cast<std::size_t>(currentMapId)];
  roadManager->gameObject().SetActive(true);
  roadManager->StartGameInit();
  if (SpecialBall != nullptr && SpecialBall->renderer != nullptr &&
      static_cast<std::size_t>(currentMapId) < SpecialBall->materials.size())
    SpecialBall->renderer->SetMaterial(SpecialBall->materials[static_cast<std::size_t>(currentMapId)]);
  // A special ball on its run rolls on along the road now shown, as far round its lap as
  // it was: left on the hidden road's path it would roll on over a road that is not there.
  if (SpecialBall != nullptr && SpecialBall->gameObject().activeSelf() && SpecialBall->_follower != nullptr) {
    const double lap = SpecialBall->_follower->GetPercent();
    SpecialBall->EnableInit();
    if (const engine::Path* path = SpecialBall->_follower->GetPath())
      SpecialBall->_follower->SetDistance(static_cast<float>(lap * static_cast<double>(path->GetLength())));
  }
  // The road left behind took its tap speed-up with it; a running speed offer goes on,
  // so the time scale stays its multiplier rather than dropping to 1 until the next step.
  const UIManager* ui = UIManager::Instance();
  if (ui != nullptr && ui->IsSpeedOfferOn())
    SetBallOnMapSpeed();
  else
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
  // A fresh start: the books count from the start money.
  PlayerSaveData.moneyTotals = MoneyTotals{};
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
  const engine::LoadStatus status = VelkUtilies::LoadData(saveName, PlayerSaveData, MaxSaveBytes());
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
  // The save says by itself whether it holds progress: at least one unlocked map and its
  // road. The preferences are written after the save (and may be lost or broken on their
  // own), so they can only confirm a save, never throw a readable one away.
  if (PlayerSaveData.numMapUnlock < 1 || PlayerSaveData.roadsUnlock.empty()) {
    InitialiseProgress();
    return;
  }
  // Records past the scene's maps belong to no road: kept, they would be written back at
  // every save for ever.
  if (PlayerSaveData.roadsUnlock.size() > _lstRoadMap.size()) {
    std::fprintf(stderr, "pinspiral: the save holds %zu road records for %zu maps; the extra ones are dropped\n",
                 PlayerSaveData.roadsUnlock.size(), _lstRoadMap.size());
    PlayerSaveData.roadsUnlock.resize(_lstRoadMap.size());
  }
  if (engine::PlayerPrefs::GetInt(kSaveDataKey, 0) != 1) {
    std::fprintf(stderr, "pinspiral: the preferences do not know the save (lost, broken or behind it); "
                         "the save is kept\n");
    engine::PlayerPrefs::SetInt(kSaveDataKey, 1);
  }
  if (!engine::PlayerPrefs::HasKey(kMoneyKey)) {
    std::fprintf(stderr, "pinspiral: no usable money in the preferences; the save is kept and the money "
                         "starts again at %d\n", kStartMoney);
    SetStartMoney();
  }
  // A file from elsewhere may claim more maps than the scene has, or none.
  PlayerSaveData.numMapUnlock = std::clamp(PlayerSaveData.numMapUnlock, 1, std::max<int>(1, static_cast<int>(_lstRoadMap.size())));
  const std::size_t restored = std::min({static_cast<std::size_t>(PlayerSaveData.numMapUnlock), PlayerSaveData.roadsUnlock.size(), _lstRoadMap.size()});
  for (std::size_t i = 0; i < restored; ++i) _lstRoadMap[i]->LoadRoadData(PlayerSaveData.roadsUnlock[i]);
}

std::size_t GameManager::MaxSaveBytes() const {
  // The fullest save the scene allows, every road grown to its limits, with room for a
  // hand-edited layout: a vector of three floats takes under 70 bytes as the game writes
  // it, a ball under 40.
  constexpr std::size_t kVectorBytes = 160;
  constexpr std::size_t kBallBytes = 96;
  constexpr std::size_t kRecordBytes = 1024;
  constexpr std::size_t kFloor = 256u << 10;
  std::size_t total = kRecordBytes;
  for (::RoadManager* road : _lstRoadMap) {
    if (road == nullptr) continue;
    const ::RoadManager::PathLimits& limits = road->SavedPathLimits();
    const int maxLoops = std::max(road->roadModel.MaxExpends, 0);
    const auto balls = static_cast<std::size_t>(
        std::max(IntMath::SaturatingMul(road->roadModel.MaxBallPerRoute, IntMath::SaturatingAdd(maxLoops, 1)), 0));
    total += kRecordBytes + (limits.road + 2 * limits.tube + limits.move) * kVectorBytes + balls * kBallBytes;
  }
  return std::max(total, kFloor);
}
void GameManager::StartOver() { VelkUtilies::RequestStartOver(saveName); }

void GameManager::SavePlayerData() {
  const std::size_t unlocked = std::min(static_cast<std::size_t>(std::max(PlayerSaveData.numMapUnlock, 0)), _lstRoadMap.size());
  for (std::size_t i = 0; i < unlocked; ++i) {
    if (i < PlayerSaveData.roadsUnlock.size())
      PlayerSaveData.roadsUnlock[i] = _lstRoadMap[i]->RoadData;
    else
      PlayerSaveData.roadsUnlock.push_back(_lstRoadMap[i]->RoadData);
  }
  if (started_) StoreMoneyFlows();
  VelkUtilies::SaveData(PlayerSaveData, saveName);
}
