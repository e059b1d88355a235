#pragma once
// The game controller: owns the list of roads (index = map), knows the current one,
// holds the live player record and keeps the speed model (the engine's time scale is
// the product of three multipliers).
#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/GameEnums.h"
#include "core/PlayerData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {
class Material;
class Transform;
}  // namespace engine

class RoadManager;
class SpecialBallControl;

class GameManager : public engine::Component {
 public:
  // Runs ahead of every other component, so its start precedes the HUD's.
  static constexpr int kExecutionOrder = -1000;

  static GameManager* Instance() { return instance; }
  const std::vector<::RoadManager*>& ListMap() const { return _lstRoadMap; }
  ::RoadManager* RoadManager() const { return roadManager; }

  std::vector<::RoadManager*> _lstRoadMap;
  ::RoadManager* roadManager = nullptr;
  SpecialBallControl* SpecialBall = nullptr;
  engine::Material* skyBoxMat = nullptr;
  std::vector<glm::vec4> skyMapColors;
  int currentMapId = 0;
  engine::Transform* transfMergePos = nullptr;
  std::string saveName;
  float defaultSpeedGlobal = 0.0f;
  float speedTapMultil = 1.0f;
  float speedOfferMultil = 1.0f;
  float followSpeedMultil = 1.0f;
  float speedTap = 1.0f;
  float speedOffer = 1.0f;
  glm::vec3 camStartPos{0.0f};
  glm::vec3 camStartRot{0.0f};
  float camViewSize = 0.0f;
  float adInterval = 0.0f;
  int playTimeInMinute = 0;
  int playCheckpoint = 0;
  bool debugAdsMode = false;
  bool checkDate = false;
  engine::Hook onBallSpeedChange;
  PlayerData PlayerSaveData;
  // Pin contacts paid since start (for the run summary and the tests).
  std::int64_t pinContactCount = 0;
  using Purchase = PurchaseKind;
  static constexpr std::size_t kPurchaseKinds = kPurchaseKindCount;
  // Every change of the money, by where it came from: what pins, the special ball and the
  // debug cheat paid in (the cheat's jump may be negative), what purchases took, by kind.
  // Amounts as applied (after saturation). The sums are kept in the save, so they cover
  // the save's whole life; `start` is the money they count from, worked out when the save
  // is loaded (120 for a game saved all along), so that the money always equals
  // start + pins + special + cheat - charged.
  struct MoneyFlows {
    std::int64_t start = 0;
    std::int64_t pins = 0;
    std::int64_t special = 0;
    std::int64_t cheat = 0;
    std::int64_t charged = 0;  // the sum of `spent`
    std::array<std::int64_t, kPurchaseKinds> spent{};
    // Purchases of each kind in this run (not saved).
    std::array<std::int64_t, kPurchaseKinds> bought{};
    // The latest purchases one by one (a ring), so that several in one frame can each
    // be told apart: chargeCount counts every non-zero charge.
    static constexpr std::size_t kRecentCharges = 8;
    std::array<std::int64_t, kRecentCharges> recentCharges{};
    std::int64_t chargeCount = 0;

    std::int64_t Income() const { return pins + special + cheat; }
    // Books a charge of `amount` (as applied) to `kind`.
    void Charge(Purchase kind, std::int64_t amount);
  };
  MoneyFlows moneyFlows;
  // Rewarded offers taken in this run (the special ball is a purchase).
  struct OfferUses {
    std::int64_t extraBall = 0;
    std::int64_t speed = 0;
  };
  OfferUses offersUsed;

  GameManager() { executionOrder = kExecutionOrder; }
  ~GameManager() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // The point money labels turn to: 50 units ahead of transfMergePos. Worked out again
  // only when that transform (or a parent) has moved, since every label in flight asks
  // for it every frame.
  glm::vec3 LabelLookTarget();

  // The buttons' actions, forwarded to the current road; they neither check nor take money.
  void RoadAddBall();
  void RoadAddPin();
  void RoadAddRoute();
  void RoadMergeBall();

  // +1 from the next-map button, -1 from the previous-map button. Towards a locked map
  // the first press unlocks it and the second switches.
  void ChangeMap(int increment);
  bool CheckMapUnlocked() const;
  void SetBallOnMapSpeed();
  float SpeedCalculate() const;
  float CurrentMultil() const;
  void ResetCameraView();

  void LoadPlayerData();
  // The most bytes a save of this scene can take; a larger file is refused unread.
  std::size_t MaxSaveBytes() const;
  void SavePlayerData();
  // The player starts over: the save and the preferences are moved aside (not deleted)
  // and the game restarts from a fresh start once this frame is done.
  void StartOver();

  // Waits 20 real seconds, then reads the network at the end of that frame and shows
  // the HUD's network panel when it is unreachable. One starts every frame while the
  // panel is hidden, so some 1200 wait at 60 frames a second.
  engine::Task CheckInternetWhenPlayGame();

 private:
  // What a network check does with its answer. A plain member pointer, not a capturing
  // callable, so starting a check each frame carries nothing onto the heap.
  using InternetCallback = void (GameManager::*)(bool connected);

  void InterstialAdInterval();
  void PlayGameEventReport();
  void CheckInternetConnection(InternetCallback callback);
  void OnInternetChecked(bool connected);
  void StartNetworkCheck();
  // Today by the scene's calendar (a fixed day in tests and --today runs).
  std::string TodayText() const;
  void LogAnalytics(std::string_view name) const;

  void SetStartMoney();
  // The save's money totals into moneyFlows, and the money they count from.
  void RestoreMoneyFlows();
  // moneyFlows into the record about to be saved.
  void StoreMoneyFlows();
  void InitialiseProgress();
  void CheckRetentionDate();
  void TintSky();

  static GameManager* instance;
  bool started_ = false;  // Start has run: the record holds the loaded progress
  glm::vec3 labelLookTarget_{0.0f};
  const engine::Transform* labelLookFrom_ = nullptr;
  std::uint64_t labelLookVersion_ = 0;
};
