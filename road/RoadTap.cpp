// The tap speed-up: a touch on the play area (not on a button) raises the tap
// multiplier, which then decays frame by frame back to 1. It works through the time
// scale, so everything on scaled time speeds up together; the balls show their trails
// while it lasts. Also the road's button-refresh hook.
#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "ui/UIManager.h"

void RoadManager::Start() { _onCheckButtonEvent.Add(this, [this] { CheckButtonInteract(); }); }

void RoadManager::OnDestroy() { _onCheckButtonEvent.RemoveAll(this); }

void RoadManager::CheckButtonInteract() {
  if (UIManager::_OnUpdateOfferButon.HasCallbacks()) UIManager::_OnUpdateOfferButon.Invoke();
}

bool RoadManager::SpeedOfferOn() {
  const UIManager* hud = UIManager::Instance();
  return hud != nullptr && hud->IsSpeedOfferOn();
}

bool RoadManager::IsNewTapTouch(const engine::Touch& touch) const {
  if (touch.phase == engine::TouchPhase::Began) return true;
  for (std::size_t i = 0; i < tapFingerCount_; ++i)
    if (tapFingers_[i] == touch.fingerId) return false;
  return true;
}

void RoadManager::RememberTapFingers(const engine::Input& input) {
  tapFingerCount_ = 0;
  for (const engine::Touch& touch : input.Touches())
    if (tapFingerCount_ < kTapFingers) tapFingers_[tapFingerCount_++] = touch.fingerId;
}

// A touch that went down on the play area and is still the game's: a press that landed on
// a button, a slider or a panel counts as the UI's even when its press closed what it
// went down on (asked where it went down, not where it stands now), and a touch a
// full-screen ad took away is nobody's.
bool RoadManager::IsPlayAreaTouch(const engine::Input& input, const engine::Touch& touch) {
  return touch.phase != engine::TouchPhase::Canceled && !input.WentDownOverUI(touch.fingerId);
}

bool RoadManager::AnyTouchBegan() const {
  const engine::Input* input = engine::Input::Of(scene());
  if (input == nullptr) return false;
  for (const engine::Touch& touch : input->Touches())
    if (touch.phase == engine::TouchPhase::Began) return true;
  return false;
}

void RoadManager::ControlTap() {
  // While a speed-up runs the time scale follows the multipliers at every step, so the
  // end-of-road multiplier also takes effect within a step.
  if (speedOn || SpeedOfferOn())
    if (GameManager* game = GameManager::Instance()) game->onBallSpeedChange.Invoke();
  const engine::Input* input = engine::Input::Of(scene());
  if (input == nullptr) return;
  // New touches during a speed-up are the running task's to catch.
  if (!speedOn) {
    for (const engine::Touch& touch : input->Touches()) {
      if (!IsNewTapTouch(touch) || !IsPlayAreaTouch(*input, touch)) continue;
      StartTask(CourtnIncreseSpeed());
      break;
    }
  }
  RememberTapFingers(*input);
}

engine::Task RoadManager::CourtnIncreseSpeed() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) co_return;
  speedOn = true;
  for (BallControl* ball : _ballsOnMap) ball->ShowTrail(true);
  game->speedTapMultil = game->speedTap;
  // A fresh touch is Began for one frame only; a finger merely held does not sustain it.
  co_await engine::WaitUntil([this] { return !AnyTouchBegan(); });
  while (game->speedTapMultil > 1.0f) {
    // Scaled frame time: the faster the game runs, the faster the speed-up decays.
    game->speedTapMultil -= engine::Time::DeltaTime() * game->speedTapMultil;
    if (const engine::Input* input = engine::Input::Of(scene())) {
      for (const engine::Touch& touch : input->Touches()) {
        if (touch.phase != engine::TouchPhase::Began || !IsPlayAreaTouch(*input, touch)) continue;
        // The successor starts at full strength; at most one speed-up runs per road.
        StartTask(CourtnIncreseSpeed());
        co_return;
      }
    }
    co_await engine::NextFrame();
  }
  speedOn = false;
  game->speedTapMultil = 1.0f;
  game->onBallSpeedChange.Invoke();
  // The speed offer keeps the trails for as long as it runs.
  if (SpeedOfferOn()) co_return;
  for (BallControl* ball : _ballsOnMap) ball->ShowTrail(false);
}
