#include "app/RandomPlay.h"

#include <algorithm>

#include "app/PlayChecks.h"
#include "engine/input/Input.h"
#include "engine/platform/LocalAdService.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/PointerDownArea.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Toggle.h"
#include "engine/widgets/WidgetEvents.h"
#include "engine/widgets/WidgetRaycast.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIPopupBall.h"
#include "ui/UIUnlockButton.h"

namespace {

// Finger ids of their own, far from a touch script's and the greedy player's.
constexpr int kFirstFinger = 2000;
constexpr std::size_t kMaxFingers = 3;
// Frames between two actions: 1 to this many (some 0.4 s on average).
constexpr int kMaxGap = 48;
// Points tried inside a widget's rectangle before taking it as covered.
constexpr int kPointTries = 4;

// The nearest price label of the priced button or offer the widget belongs to.
std::string PriceLabelOf(const engine::Component* widget, const UIButtonOffer** offer) {
  *offer = nullptr;
  for (const engine::Transform* t = &widget->transform(); t != nullptr; t = t->GetParent()) {
    const engine::GameObject& object = t->gameObject();
    if (const auto* button = object.GetComponent<UIUnlockButton>()) {
      return button->_costToUnlock != nullptr ? button->_costToUnlock->GetText() : std::string();
    }
    if (const auto* found = object.GetComponent<UIButtonOffer>()) {
      *offer = found;
      return found->txtPrice != nullptr ? found->txtPrice->GetText() : std::string();
    }
    if (object.GetComponent<engine::Canvas>() != nullptr) break;
  }
  return {};
}

}  // namespace

RandomPlayer::RandomPlayer(engine::Scene& scene, const GameWorld& world, std::uint64_t seed, PlayChecker* checker)
    : scene_(scene), world_(world), checker_(checker), random_(seed ^ 0x5EED0F0B0Full) {}

void RandomPlayer::FindPressables(const engine::Scene& scene, std::vector<Pressable>& out) {
  out.clear();
  const glm::vec2 screen(static_cast<float>(scene.screenWidth), static_cast<float>(scene.screenHeight));
  for (const auto& owned : scene.Objects()) {
    const engine::GameObject& object = *owned;
    if (!object.activeInHierarchy()) continue;
    engine::Component* widget = nullptr;
    bool slider = false;
    if (auto* button = object.GetComponent<engine::Button>(); button != nullptr && button->interactable) {
      widget = button;
    } else if (auto* toggle = object.GetComponent<engine::Toggle>(); toggle != nullptr && toggle->interactable) {
      widget = toggle;
    } else if (auto* s = object.GetComponent<engine::Slider>(); s != nullptr && s->interactable) {
      widget = s;
      slider = true;
    } else if (auto* area = object.GetComponent<engine::PointerDownArea>()) {
      widget = area;
    }
    if (widget == nullptr) continue;
    const engine::Canvas* canvas = engine::FindCanvas(object);
    if (canvas == nullptr || canvas->renderMode != engine::Canvas::RenderMode::ScreenSpaceOverlay) continue;
    engine::Rect rect{glm::vec2(0.0f), screen};
    if (&canvas->gameObject() != &object && !engine::ScreenRectOf(object, *canvas, rect)) continue;
    rect.min = glm::max(rect.min, glm::vec2(0.0f));
    rect.max = glm::min(rect.max, screen);
    if (!(rect.min.x < rect.max.x && rect.min.y < rect.max.y)) continue;
    out.push_back(Pressable{widget, slider, rect.min, rect.max});
  }
}

void RandomPlayer::BeforeFrame(std::int64_t frame) {
  engine::Input* input = world_.input;
  if (input == nullptr) return;
  // Fingers down move along their way and lift when their time is up, any number of
  // them in one frame: the checker matches each purchase to a label of its own.
  for (std::size_t i = 0; i < fingers_.size();) {
    Finger& f = fingers_[i];
    ++f.age;
    if (f.age >= f.frames) {
      Lift(f);
      fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (f.from != f.to) {
      const float t = static_cast<float>(f.age) / static_cast<float>(f.frames);
      input->MoveFinger(f.id, f.from + (f.to - f.from) * t);
    }
    ++i;
  }
  // The game's start (frame 0) lays out the HUD first.
  if (frame == 0) {
    nextAction_ = 1 + Below(kMaxGap);
    return;
  }
  WatchOpenings();
  if (frame >= nextAction_) {
    nextAction_ = frame + 1 + Below(kMaxGap);
    StartSomething();
    // Now and then a second finger at the same moment.
    if (Unit() < 0.08f) StartSomething();
  }
}

void RandomPlayer::WatchOpenings() {
  const UIManager* hud = world_.hud;
  const bool popup = hud != nullptr && hud->popupBall != nullptr && hud->popupBall->IsActive();
  const bool ad = world_.ads != nullptr && world_.ads->Showing().has_value();
  const bool opened = (popup && !popupWasOpen_) || (ad && !adWasOpen_);
  popupWasOpen_ = popup;
  adWasOpen_ = ad;
  if (!opened || Unit() < 0.5f) return;
  // A finger that was on its way lifts as the popup or ad appears, or one goes down.
  if (!fingers_.empty() && Unit() < 0.5f) {
    const std::size_t i = static_cast<std::size_t>(Below(static_cast<int>(fingers_.size())));
    Lift(fingers_[i]);
    fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
  } else {
    StartSomething();
  }
}

void RandomPlayer::StartSomething() {
  if (fingers_.size() >= kMaxFingers) return;
  const float what = Unit();
  if (what < 0.6f) {
    PressWidget();
  } else if (what < 0.85f) {
    TouchPlayArea(false);
  } else {
    TouchPlayArea(true);
  }
}

void RandomPlayer::PressWidget() {
  FindPressables(scene_, pressables_);
  if (pressables_.empty()) return;
  const Pressable& p = pressables_[static_cast<std::size_t>(Below(static_cast<int>(pressables_.size())))];
  const engine::WidgetEvents* events = engine::WidgetEvents::Of(scene_);
  // A point of the rectangle where a touch reaches this widget, not one drawn over it.
  glm::vec2 point{0.0f};
  bool found = false;
  for (int attempt = 0; attempt < kPointTries && !found; ++attempt) {
    point = p.min + (p.max - p.min) * glm::vec2(0.1f + 0.8f * Unit(), 0.1f + 0.8f * Unit());
    found = events == nullptr || events->TargetAt(point).widget == p.widget;
  }
  if (!found) return;
  glm::vec2 to = point;
  int frames = 1;
  const float how = Unit();
  if (p.slider) {
    // A drag that starts on the slider and ends anywhere along (or beyond) it.
    const float width = p.max.x - p.min.x;
    to = glm::vec2(p.min.x - 0.2f * width + 1.4f * width * Unit(), point.y + (Unit() - 0.5f) * 80.0f);
    frames = 2 + Below(40);
  } else if (how < 0.7f) {
    frames = 1;  // a tap
  } else if (how < 0.9f) {
    frames = 2 + Below(90);  // a hold across frames
  } else {
    // A finger that slides on while pressed (off the widget, perhaps, which cancels).
    to = point + glm::vec2((Unit() - 0.5f) * 300.0f, (Unit() - 0.5f) * 120.0f);
    frames = 3 + Below(40);
  }
  PutDown(p.widget, point, to, frames);
  ++presses_;
  ++pressed_[p.widget->gameObject().name];
}

void RandomPlayer::TouchPlayArea(bool drag) {
  glm::vec2 point{0.0f};
  if (!PlayPoint(point)) return;
  glm::vec2 to = point;
  int frames = 1 + Below(3);
  if (drag) {
    const float width = static_cast<float>(scene_.screenWidth);
    to = point + glm::vec2((Unit() - 0.5f) * 2.0f * width, (Unit() - 0.5f) * 100.0f);
    frames = 5 + Below(80);
  }
  PutDown(nullptr, point, to, frames);
  ++playTouches_;
}

void RandomPlayer::PutDown(engine::Component* widget, glm::vec2 from, glm::vec2 to, int frames) {
  Finger f;
  f.id = kFirstFinger + nextFingerId_;
  nextFingerId_ = (nextFingerId_ + 1) % 64;
  f.widget = widget;
  f.from = from;
  f.to = to;
  f.frames = std::max(frames, 1);
  world_.input->PressFinger(f.id, from);
  fingers_.push_back(f);
}

void RandomPlayer::Lift(const Finger& finger) {
  const glm::vec2 at = finger.from + (finger.to - finger.from) * std::min(1.0f, static_cast<float>(finger.age) /
                                                                                 static_cast<float>(finger.frames));
  world_.input->ReleaseFinger(finger.id, at);
  if (checker_ == nullptr) return;
  // A button is clicked by a lifting finger only if the touch would still go to it, so
  // the widget under the finger now is the one that may act: a touch meant for the play
  // area reaches a button when another finger closed the panel above it in that frame.
  const engine::WidgetEvents* events = engine::WidgetEvents::Of(scene_);
  engine::Component* under = events != nullptr ? events->TargetAt(at).widget : finger.widget;
  if (under == nullptr) return;
  // The label the player sees as the finger lifts, which is when a button is clicked.
  const UIButtonOffer* offer = nullptr;
  std::string label = PriceLabelOf(under, &offer);
  checker_->NoteRelease(under, std::move(label), offer);
}

bool RandomPlayer::PlayPoint(glm::vec2& out) {
  const float width = static_cast<float>(scene_.screenWidth);
  const float height = static_cast<float>(scene_.screenHeight);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const glm::vec2 point{Unit() * width, Unit() * height};
    if (engine::RaycastWidgets(scene_, point) == nullptr) {
      out = point;
      return true;
    }
  }
  // Now and then a touch lands on a passive graphic: that too is what fingers do.
  out = glm::vec2(Unit() * width, Unit() * height);
  return Unit() < 0.3f;
}
