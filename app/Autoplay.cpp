#include "app/Autoplay.h"

#include <array>

#include "app/HeadlessRun.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetEvents.h"
#include "core/GameManager.h"
#include "road/RoadManager.h"
#include "services/GoogleAdmobManager.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIPopupBall.h"
#include "ui/UIUnlockButton.h"

namespace {

// Half a second of play between two looks at the buttons.
constexpr std::int64_t kFramesPerDecision = kHeadlessFramesPerSecond / 2;
// A finger id no touch script is likely to use, so scripted drags and taps never merge.
constexpr int kTapFinger = 1000;
// Points tried for one tap before giving up: the HUD covers only part of the screen.
constexpr int kTapTries = 8;

}  // namespace

std::uint64_t SplitMix64::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float SplitMix64::NextUnit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }

Autoplay::Autoplay(engine::Scene& scene, const GameWorld& world, const AutoplayOptions& options)
    : scene_(scene), world_(world), options_(options), random_(options.seed) {
  if (options_.tapRate > 0.0) {
    framesPerTap_ = static_cast<double>(kHeadlessFramesPerSecond) / options_.tapRate;
    nextTapFrame_ = framesPerTap_;
  }
}

void Autoplay::BeforeFrame(std::int64_t frame) {
  // The finger pressed last frame lifts now: a tap, not a hold.
  if (fingerDown_ && world_.input != nullptr) {
    world_.input->ReleaseFinger(kTapFinger, fingerAt_);
    fingerDown_ = false;
  }
  if (framesPerTap_ > 0.0 && static_cast<double>(frame) >= nextTapFrame_) {
    nextTapFrame_ += framesPerTap_;
    Tap();
  }
  // Frame 0 has not run the HUD's start yet, so its prices are not there to read.
  if (options_.greedy && frame > 0 && frame % kFramesPerDecision == 0) Decide();
}

void Autoplay::Decide() {
  UIManager* hud = world_.hud;
  if (hud == nullptr) return;
  // The new-ball popup hides the action buttons; a player closes it first.
  if (hud->popupBall != nullptr && hud->popupBall->IsActive() && world_.popupClose != nullptr) {
    world_.popupClose->Click();
    ++presses_;
  }
  // An unlock button or an offer: either holds the button it is pressed through.
  auto pressable = [](const auto* widget) {
    return widget != nullptr && widget->_btn != nullptr && widget->_btn->IsInteractable();
  };
  if (pressable(hud->_btnNextmap)) {
    hud->_btnNextmap->_btn->Click();
    ++presses_;
    // The other prices were worked out for the money before this payment (and, after a
    // switch, for the road left behind): they wait for the HUD's next refresh.
    return;
  }
  // The offers, one press at a time like the rest: the special ball whenever it can be
  // bought, a rewarded offer whenever its ad is ready (the extra ball only while the road
  // has room for it). The rewarded ones take turns, the one used least so far first (the
  // speed on a tie), so a long run plays them all.
  if (options_.offers && pressable(hud->_btnRwSpecialBall)) {
    hud->_btnRwSpecialBall->_btn->Click();
    ++presses_;
    return;
  }
  const GoogleAdmobManager* ads = GoogleAdmobManager::Instance();
  if (options_.offers && ads != nullptr && ads->IsRewardAdReady()) {
    const GameManager* game = GameManager::Instance();
    const RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
    const bool ready[kRewardedOffers] = {
        pressable(hud->_btnRwSpeed),
        pressable(hud->_btnRwExtraBall) && road != nullptr && road->CheckTotalBall()};
    UIButtonOffer* const offers[kRewardedOffers] = {hud->_btnRwSpeed, hud->_btnRwExtraBall};
    const std::size_t first = rewardedUses_[1] < rewardedUses_[0] ? 1 : 0;
    for (const std::size_t i : {first, 1 - first}) {
      if (!ready[i]) continue;
      offers[i]->_btn->Click();
      ++rewardedUses_[i];
      ++presses_;
      return;
    }
  }
  // Cheapest first; on a tie the order of the button row.
  const std::array<UIUnlockButton*, 4> row{hud->_btnAddBall, hud->_btnAddPin, hud->_btnMergeBall,
                                           hud->_btnAddRoute};
  UIUnlockButton* cheapest = nullptr;
  for (UIUnlockButton* button : row)
    if (pressable(button) && (cheapest == nullptr || button->_cost < cheapest->_cost)) cheapest = button;
  if (cheapest != nullptr) {
    cheapest->_btn->Click();
    ++presses_;
  }
}

void Autoplay::Tap() {
  glm::vec2 point{0.0f};
  if (world_.input == nullptr || !FindPlayPoint(point)) return;
  world_.input->PressFinger(kTapFinger, point);
  fingerAt_ = point;
  fingerDown_ = true;
  ++taps_;
}

bool Autoplay::FindPlayPoint(glm::vec2& out) {
  const engine::WidgetEvents* widgets = engine::WidgetEvents::Of(scene_);
  const float width = static_cast<float>(scene_.screenWidth);
  const float height = static_cast<float>(scene_.screenHeight);
  for (int attempt = 0; attempt < kTapTries; ++attempt) {
    const float x = random_.NextUnit() * width;
    const float y = random_.NextUnit() * height;
    const glm::vec2 point{x, y};
    if (widgets == nullptr || !widgets->IsOverInteractable(point)) {
      out = point;
      return true;
    }
  }
  return false;
}
