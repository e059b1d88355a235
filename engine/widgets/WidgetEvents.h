#pragma once
// Turns this frame's touches into widget actions. A scene service added after Input, so
// it reads the touches Input fixed earlier in the same BeginFrame; it also answers the
// input's "is this touch on the UI?" and sets itself as the input's hit tester.
//
// Each touch that begins is given to the widget under it (WidgetRaycast.h), kept for
// that finger until it lifts:
// - a PointerDownArea is pressed at once;
// - a Button or Toggle is clicked when the same finger lifts while the touch would
//   still go to it, so sliding off before lifting cancels the click;
// - a Slider follows the finger from the press until it lifts, and then hears onRelease
//   (also when the touch is canceled).
// A touch that begins on a passive graphic or a widget that is not interactable does
// nothing for as long as that finger stays down, and never reaches the play area's own
// touch handling if that asks IsPointerOverUI.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/Input.h"
#include "engine/widgets/WidgetRaycast.h"

namespace engine {

class WidgetEvents : public SceneSystem, public UiHitTester {
 public:
  // Takes the scene that ticks it (the one bound to the thread in its first BeginFrame).
  WidgetEvents();
  // Bound to the scene at once, so it answers hit tests before the first frame.
  explicit WidgetEvents(Scene& scene);
  WidgetEvents(const WidgetEvents&) = delete;
  WidgetEvents& operator=(const WidgetEvents&) = delete;

  static WidgetEvents* Of(const Scene& scene) { return scene.GetService<WidgetEvents>(); }

  void BeginFrame() override;
  bool IsOverInteractable(glm::vec2 screenPosition) const override;
  // The widget a touch beginning at the point would go to; kind None over the play area
  // and over graphics that only block.
  WidgetTarget TargetAt(glm::vec2 screenPosition) const;

 private:
  // One finger that is down on a widget.
  struct Press {
    int fingerId = 0;
    WidgetTarget target;
  };

  void Attach(Scene& scene);
  void Begin(const Touch& touch);
  void Follow(const Press& press, glm::vec2 position) const;
  void End(const Touch& touch);
  void Cancel(const Touch& touch);
  Press* FindPress(int fingerId);
  void Forget(int fingerId);

  Scene* scene_ = nullptr;
  std::vector<Press> presses_;
};

}  // namespace engine
