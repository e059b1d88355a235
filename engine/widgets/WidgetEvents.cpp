/*
 * Binds to the current scene each frame, then routes its touches by phase. Begin stores one press
 * per finger, Follow drags sliders while the finger is down, and End or Cancel removes the press
 * before running a release or click. The stored presses link a finger's later touches to the
 * widget it first landed on, whatever lies under it by then.
 */
#include "engine/widgets/WidgetEvents.h"

#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/PointerDownArea.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

namespace engine {
namespace {

// Room for every finger a phone reports, so pressing never allocates in play.
constexpr std::size_t kFingers = 10;

// WidgetOn sets kind and pointer together, which is what makes each cast valid; an empty target
// has kind None and is never dereferenced.
bool IsInteractable(const WidgetTarget& target) {
  switch (target.kind) {
    case WidgetKind::Button:
      return static_cast<const Button*>(target.widget)->IsInteractable();
    case WidgetKind::Toggle:
      return static_cast<const Toggle*>(target.widget)->IsInteractable();
    case WidgetKind::Slider:
      return static_cast<const Slider*>(target.widget)->IsInteractable();
    case WidgetKind::PointerDownArea:
      return target.widget->IsActive();
    case WidgetKind::None:
      break;
  }
  return false;
}

}  // namespace

WidgetEvents::WidgetEvents() { presses_.reserve(kFingers); }

WidgetEvents::WidgetEvents(Scene& scene) : WidgetEvents() { Attach(scene); }

void WidgetEvents::Attach(Scene& scene) {
  scene_ = &scene;
  // Held presses point at widgets of the scene bound before, so they must not outlive the switch.
  presses_.clear();
  if (Input* input = Input::Of(scene)) input->SetUiHitTester(this);
}

WidgetTarget WidgetEvents::TargetAt(glm::vec2 screenPosition) const {
  if (scene_ == nullptr) return {};
  const GameObject* caught = RaycastWidgets(*scene_, screenPosition);
  return caught != nullptr ? FindWidgetFor(*caught) : WidgetTarget{};
}

bool WidgetEvents::IsOverInteractable(glm::vec2 screenPosition) const {
  // Stays true where TargetAt gives kind None, since a plain graphic still keeps the touch from
  // the play area.
  return scene_ != nullptr && RaycastWidgets(*scene_, screenPosition) != nullptr;
}

WidgetEvents::Press* WidgetEvents::FindPress(int fingerId) {
  for (Press& press : presses_)
    if (press.fingerId == fingerId) return &press;
  return nullptr;
}

void WidgetEvents::Forget(int fingerId) {
  for (std::size_t i = 0; i < presses_.size(); ++i)
    if (presses_[i].fingerId == fingerId) {
      // The order of presses carries no meaning, so the last entry fills the gap instead of
      // shifting the rest.
      presses_[i] = presses_.back();
      presses_.pop_back();
      return;
    }
}

void WidgetEvents::Begin(const Touch& touch) {
  // Keeps one entry per finger even if its last press never ended; FindPress and Forget stop at
  // the first match.
  Forget(touch.fingerId);
  const WidgetTarget target = TargetAt(touch.position);
  if (!IsInteractable(target)) return;
  if (target.kind == WidgetKind::PointerDownArea) {
    static_cast<PointerDownArea*>(target.widget)->PointerDown();
    // No press is stored, so moving or lifting this finger does nothing more.
    return;
  }
  const Press press{touch.fingerId, target};
  presses_.push_back(press);
  // A slider jumps to the finger on landing, without waiting for a move; other kinds ignore this.
  Follow(press, touch.position);
}

void WidgetEvents::Follow(const Press& press, glm::vec2 position) const {
  if (press.target.kind != WidgetKind::Slider) return;
  auto* slider = static_cast<Slider*>(press.target.widget);
  const Canvas* canvas = FindCanvas(slider->gameObject());
  Rect screen;
  if (canvas == nullptr || !ScreenRectOf(slider->gameObject(), *canvas, screen)) return;
  // The span is measured anew on each call, so a slider that moves during the drag still maps
  // correctly. With edges at 100 and 500 and a range of 0 to 1, a finger at 200 gives 0.25.
  slider->SetFromScreenX(position.x, screen.min.x, screen.max.x);
}

void WidgetEvents::End(const Touch& touch) {
  const Press* found = FindPress(touch.fingerId);
  if (found == nullptr) return;
  // Copied and forgotten before the click runs: its callback may touch anything.
  const Press press = *found;
  // Applies the lifting position first, so onRelease listeners read the final value.
  Follow(press, touch.position);
  Forget(touch.fingerId);
  if (press.target.kind == WidgetKind::Slider) {
    static_cast<Slider*>(press.target.widget)->onRelease.Invoke();
    return;
  }
  if (press.target.kind != WidgetKind::Button && press.target.kind != WidgetKind::Toggle) return;
  // Compares the acting widgets, not the caught objects: lifting on a button's label still clicks
  // the button, while a panel that now covers it takes the touch and no click follows.
  if (TargetAt(touch.position).widget != press.target.widget) return;
  if (press.target.kind == WidgetKind::Button)
    static_cast<Button*>(press.target.widget)->Click();
  else
    static_cast<Toggle*>(press.target.widget)->Click();
}

void WidgetEvents::Cancel(const Touch& touch) {
  const Press* found = FindPress(touch.fingerId);
  if (found == nullptr) return;
  const Press press = *found;
  Forget(touch.fingerId);
  // A click is called off; a slider keeps the value it was dragged to.
  if (press.target.kind == WidgetKind::Slider) static_cast<Slider*>(press.target.widget)->onRelease.Invoke();
}

void WidgetEvents::BeginFrame() {
  // The scene that ticks is bound to the thread, so this finds the right one even when
  // the service was made while another scene was current.
  Scene* current = Scene::Current();
  // Attach clears the presses, so it runs only when the scene differs; on every frame it would
  // drop each held finger.
  if (current != nullptr && current != scene_) Attach(*current);
  if (scene_ == nullptr) return;
  Input* input = Input::Of(*scene_);
  if (input == nullptr) return;
  for (const Touch& touch : input->Touches()) {
    switch (touch.phase) {
      case TouchPhase::Began:
        Begin(touch);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (const Press* press = FindPress(touch.fingerId)) Follow(*press, touch.position);
        break;
      case TouchPhase::Ended:
        End(touch);
        break;
      case TouchPhase::Canceled:
        Cancel(touch);
        break;
    }
  }
  // A release above may have opened a panel under a finger that went down with it.
  input->RecheckPressesOverUI();
}

}  // namespace engine
