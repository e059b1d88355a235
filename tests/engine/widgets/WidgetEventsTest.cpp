/*
 * Plays finger presses, moves and releases through the input service and checks which widget
 * reacts. A press picks the topmost target at its point, and the finger stays tied to that widget
 * until it lifts or is cancelled; a click also needs the release to land on the same button.
 * Touches are queued on the input and take effect when the scene ticks, so each test runs a frame
 * before it looks at the outcome. The last fixture adds a slider, used for drags and for a count
 * of heap allocations.
 */
#include "engine/widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "bench/CountingAllocator.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/PointerDownArea.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Toggle.h"

namespace {

using engine::Animator;
using engine::Button;
using engine::Canvas;
using engine::GameObject;
using engine::Image;
using engine::Input;
using engine::RectTransform;
using engine::Scene;
using engine::WidgetEvents;
using engine::WidgetKind;

// The 540 x 960 screen with a HUD canvas at scale 1 (its origin at the screen centre,
// pixel (270, 480)). The buy button, 100 x 50 and 300 below the centre, covers pixels
// (220, 155) to (320, 205); its label covers (250, 170) to (290, 190). The play area
// above is free of widgets.
class WidgetEventsOnHud : public testing::Test {
 protected:
  // On the button but left of its label, which begins at x 250, so the button's own image is what
  // this point hits.
  static constexpr glm::vec2 kOnButton{235.0f, 165.0f};
  static constexpr glm::vec2 kOnLabel{275.0f, 185.0f};
  static constexpr glm::vec2 kBesideButton{400.0f, 180.0f};
  static constexpr glm::vec2 kPlayArea{270.0f, 700.0f};

  WidgetEventsOnHud() {
    Place(buyButton, {100.0f, 50.0f}, {0.0f, -300.0f});
    buy.image = &buyButton.AddComponent<Image>();
    buy.onClick.Add([this] { ++clicks; });
    Place(label, {40.0f, 20.0f}, {0.0f, 0.0f});
    label.AddComponent<engine::Text>().SetText("BUY");
  }

  // Sizes and positions an object in canvas units about its parent's centre, which with the canvas
  // at scale 1 are also pixels. An existing rectangle is reused, so the object never gets a second
  // one from here.
  static RectTransform& Place(GameObject& object, glm::vec2 size, glm::vec2 at) {
    auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) rect = &object.AddComponent<RectTransform>();
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(at);
    return *rect;
  }
  void Frame() { scene.Tick(1.0 / 60.0); }
  // A frame after the press and another after the release let the two be handled separately. Both
  // have been dealt with when this returns, so callers can check results at once.
  void Tap(glm::vec2 down, glm::vec2 up, int finger = 0) {
    input.PressFinger(finger, down);
    Frame();
    input.ReleaseFinger(finger, up);
    Frame();
  }

  Scene scene;
  // Members are built in this order, and later ones use earlier ones: the services need the scene,
  // and the children need the HUD's transform. No test here sets a hit tester, yet IsPointerOverUI
  // answers with both services present. Creation order also decides what is on top when sorting
  // orders are equal.
  Input& input = scene.AddService<Input>();
  WidgetEvents& events = scene.AddService<WidgetEvents>();
  GameObject& hud = scene.CreateObject("WidgetEventsOnHud");
  Canvas& canvas = hud.AddComponent<Canvas>();
  GameObject& buyButton = scene.CreateObject("Buy", &hud.transform());
  Button& buy = buyButton.AddComponent<Button>();
  GameObject& label = scene.CreateObject("Label", &buyButton.transform());
  int clicks = 0;
};

TEST_F(WidgetEventsOnHud, PressAndReleaseOverTheSameButtonClicksOnce) {
  struct TapCase {
    const char* name;
    glm::vec2 down, up;
    bool interactable;
    int clicks;
  };
  const TapCase cases[] = {
      {"on the button", kOnButton, kOnButton, true, 1},
      {"on its label, which passes the touch on", kOnLabel, kOnLabel, true, 1},
      {"released beside it", kOnButton, kBesideButton, true, 0},
      {"pressed beside it, released on it", kBesideButton, kOnButton, true, 0},
      {"not interactable", kOnButton, kOnButton, false, 0},
  };
  // The cases share one button and one finger, so each must end with the finger lifted, and the
  // count starts again at 0.
  for (const TapCase& c : cases) {
    clicks = 0;
    buy.interactable = c.interactable;
    input.PressFinger(0, c.down);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 0) << c.name << ": a held press has not clicked yet";
    input.ReleaseFinger(0, c.up);
    Frame();
    // A further frame after the release would show a click that was reported twice.
    Frame();
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }

  // Pressed and released before one frame: still one click.
  buy.interactable = true;
  clicks = 0;
  input.PressFinger(0, kOnButton);
  input.ReleaseFinger(0, kOnButton);
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetEventsOnHud, EachFingerClicksOnlyWhatItPressed) {
  input.PressFinger(0, kOnButton);
  Frame();
  input.PressFinger(1, kPlayArea);
  Frame();
  // Finger 1 slides onto the button and lifts there, but its press began at the play area, so it
  // clicks nothing. Finger 0 has been holding the button all along and still gets its click.
  input.MoveFinger(1, kOnButton);
  Frame();
  input.ReleaseFinger(1, kOnButton);
  Frame();
  EXPECT_EQ(clicks, 0);
  input.ReleaseFinger(0, kOnButton);
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetEventsOnHud, AHigherCanvasOrALaterObjectIsOnTop) {
  // A popup on its own canvas, made after the HUD, whose panel covers the whole screen.
  GameObject& popup = scene.CreateObject("Popup");
  Canvas& popupCanvas = popup.AddComponent<Canvas>();
  GameObject& panel = scene.CreateObject("Panel", &popup.transform());
  // The panel has an image but no button, so when it is on top it swallows the touch and the
  // target's kind is None.
  Place(panel, {540.0f, 960.0f}, {0.0f, 0.0f});
  panel.AddComponent<Image>();

  struct OrderCase {
    const char* name;
    int hudOrder, popupOrder;
    int clicks;
  };
  const OrderCase cases[] = {
      {"popup sorts higher", 0, 1, 0},
      {"same order, popup made later", 0, 0, 0},
      {"HUD sorts higher though made earlier", 1, 0, 1},
      {"popup sorts lower", 0, -1, 1},
  };
  for (const OrderCase& c : cases) {
    clicks = 0;
    canvas.sortingOrder = c.hudOrder;
    popupCanvas.sortingOrder = c.popupOrder;
    // The expected kind follows from the expected clicks: the tap can reach the button just when
    // the button is the topmost target.
    EXPECT_EQ(events.TargetAt(kOnButton).kind, c.clicks == 1 ? WidgetKind::Button : WidgetKind::None) << c.name;
    Tap(kOnButton, kOnButton);
    EXPECT_EQ(clicks, c.clicks) << c.name;
    // True in all four cases, because whichever is on top, the panel's image or the button,
    // catches touches.
    EXPECT_TRUE(events.IsOverInteractable(kOnButton)) << c.name;
  }
}

TEST_F(WidgetEventsOnHud, OnlyWidgetsThatCatchTouchesAreOverTheUi) {
  // A label above a pin, on a world canvas, lies under the play area's touch.
  GameObject& world = scene.CreateObject("PinLabels");
  world.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
  GameObject& pinLabel = scene.CreateObject("Income", &world.transform());
  // Read as screen pixels this would cover (220, 650) to (320, 750), around the play area's touch.
  // The checks below hold because a world canvas takes no part in screen touches.
  Place(pinLabel, {100.0f, 100.0f}, {0.0f, 220.0f});
  pinLabel.AddComponent<Image>();

  input.PressFinger(0, kPlayArea);
  // The second finger, on a real button, shows that the answer is given per finger and is not
  // simply false.
  input.PressFinger(1, kOnButton);
  Frame();
  EXPECT_FALSE(input.IsPointerOverUI(0));
  EXPECT_TRUE(input.IsPointerOverUI(1));
  EXPECT_EQ(events.TargetAt(kPlayArea).widget, nullptr);

  // A button that cannot be bought still blocks through its own image, but not once
  // the image lets touches through; then only the label catches them.
  buy.interactable = false;
  EXPECT_TRUE(events.IsOverInteractable(kOnButton));
  buy.image->raycastTarget = false;
  EXPECT_FALSE(events.IsOverInteractable(kOnButton));
  EXPECT_TRUE(events.IsOverInteractable(kOnLabel));
  // An interactable button catches touches with no graphic at all.
  buy.interactable = true;
  EXPECT_TRUE(events.IsOverInteractable(kOnButton));
}

TEST_F(WidgetEventsOnHud, PointerDownAreaFiresOnThePressAlone) {
  GameObject& speedUp = scene.CreateObject("SpeedUp", &hud.transform());
  // Covers pixels (0, 480) to (540, 880), which includes the play area and stays clear of the buy
  // button.
  Place(speedUp, {540.0f, 400.0f}, {0.0f, 200.0f});
  auto& area = speedUp.AddComponent<engine::PointerDownArea>();
  int downs = 0;
  area.onPointerDown.Add([&] { ++downs; });

  input.PressFinger(0, kPlayArea);
  Frame();
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(input.IsPointerOverUI(0));
  // A held finger must not fire the area again, nor may the release that follows.
  Frame();
  input.ReleaseFinger(0, kPlayArea);
  Frame();
  EXPECT_EQ(downs, 1);
  Tap(kOnButton, kOnButton);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);
  speedUp.SetActive(false);
  Tap(kPlayArea, kPlayArea);
  EXPECT_EQ(downs, 1);
}

TEST_F(WidgetEventsOnHud, ToggleFlipsOnATap) {
  GameObject& sound = scene.CreateObject("Sound", &hud.transform());
  Place(sound, {80.0f, 80.0f}, {-200.0f, 400.0f});  // pixels (30, 840) to (110, 920)
  auto& toggle = sound.AddComponent<engine::Toggle>();
  Tap({70.0f, 880.0f}, {70.0f, 880.0f});
  EXPECT_TRUE(toggle.GetIsOn());
  // The release at x 200 is well past the toggle's right edge at 110, so the value stays on.
  Tap({70.0f, 880.0f}, {200.0f, 880.0f});
  EXPECT_TRUE(toggle.GetIsOn());
  Tap({70.0f, 880.0f}, {70.0f, 880.0f});
  EXPECT_FALSE(toggle.GetIsOn());
}

// A volume slider 200 pixels wide: screen x 170 to 370, y 455 to 505.
class WidgetEventsOnVolume : public WidgetEventsOnHud {
 protected:
  WidgetEventsOnVolume() { Place(volume, {200.0f, 50.0f}, {0.0f, 0.0f}); }

  GameObject& volume = scene.CreateObject("Volume", &hud.transform());
  engine::Slider& slider = volume.AddComponent<engine::Slider>();
};

// The value is the finger's x across 170 to 370: a press at 220 gives 50 / 200 = 0.25, and 500
// clamps to 1. The release position counts too, which is why lifting at 270 leaves 0.5. Cancelling
// has no position and keeps the value, yet still raises onRelease.
TEST_F(WidgetEventsOnVolume, SliderFollowsTheFingerThatPressedItUntilItLifts) {
  struct Step {
    char action;  // 'd'own, 'm'ove, 'u'p, 'c'ancel every touch
    int finger;
    float x, y;
    float value;
    int releases;  // so far
  };
  // The steps run on one slider, so a step that should do nothing repeats the value and release
  // count before it.
  const Step steps[] = {
      {'d', 0, 220.0f, 480.0f, 0.25f, 0},  // jumps to the press
      {'m', 0, 320.0f, 480.0f, 0.75f, 0},
      {'m', 0, 320.0f, 700.0f, 0.75f, 0},  // off the slider vertically, still dragging
      {'m', 0, 500.0f, 700.0f, 1.0f, 0},
      {'u', 0, 270.0f, 480.0f, 0.5f, 1},
      {'m', 0, 200.0f, 480.0f, 0.5f, 1},  // a lifted finger drags nothing
      {'d', 1, 100.0f, 480.0f, 0.5f, 1},  // begun beside it
      {'m', 1, 200.0f, 480.0f, 0.5f, 1},
      {'u', 1, 200.0f, 480.0f, 0.5f, 1},
      {'d', 2, 320.0f, 480.0f, 0.75f, 1},
      {'c', 2, 0.0f, 0.0f, 0.75f, 2},  // taken away: the value stays, the drag ends
      {'m', 2, 220.0f, 480.0f, 0.75f, 2},
  };
  int releases = 0;
  slider.onRelease.Add([&releases] { ++releases; });
  for (const Step& s : steps) {
    const glm::vec2 p(s.x, s.y);
    if (s.action == 'd') input.PressFinger(s.finger, p);
    if (s.action == 'm') input.MoveFinger(s.finger, p);
    if (s.action == 'u') input.ReleaseFinger(s.finger, p);
    if (s.action == 'c') input.CancelTouches();
    Frame();
    EXPECT_FLOAT_EQ(slider.GetValue(), s.value) << s.action << " finger " << s.finger << " at " << s.x;
    EXPECT_EQ(releases, s.releases) << s.action << " finger " << s.finger << " at " << s.x;
  }
}

TEST_F(WidgetEventsOnVolume, SteadyFramesAllocateNothing) {
  // Without the counting allocator the total would say nothing, so the test is skipped.
  if (!counting_allocator::Enabled()) GTEST_SKIP() << "allocations are counted in builds without the address sanitiser";
  counting_allocator::CountThisThread();
  auto& pulse = buyButton.AddComponent<engine::Animator>();
  float scale = 1.0f;
  pulse.AddState("Pulse", [&scale](Animator&, float t) { scale = 1.0f + 0.1f * t; });
  // This state has no update function, so while it plays the scale keeps what the pulse last
  // wrote.
  pulse.AddState("Still");
  int drags = 0;
  slider.onValueChanged.Add([&drags] { ++drags; });
  // Warm up: the input's and the events' lists reach the number of fingers used.
  for (int i = 0; i < 2; ++i) {
    Tap(kOnButton, kOnButton, 0);
    Tap({200.0f, 480.0f}, {300.0f, 480.0f}, 1);
  }
  // The warm-up taps have clicked already, so the loop's clicks are measured from here.
  const int clicksBefore = clicks;

  const std::uint64_t before = counting_allocator::Allocations();
  for (int i = 0; i < 20; ++i) {
    // Alternating the states makes every round a real switch, which brings state changes into the
    // allocation count.
    pulse.Play(i % 2 == 0 ? "Pulse" : "Still");
    input.PressFinger(1, {180.0f, 480.0f});
    Frame();
    input.MoveFinger(1, {360.0f, 480.0f});
    Frame();
    input.ReleaseFinger(1, {250.0f, 480.0f});
    Frame();
    Tap(kOnButton, kOnButton, 0);
    (void)input.IsPointerOverUI(0);
  }
  // Read before any expectation runs, since a failing one builds its message on the heap.
  const std::uint64_t made = counting_allocator::Allocations() - before;
  EXPECT_EQ(made, 0u) << "heap allocations in steady taps and drags";
  EXPECT_EQ(clicks - clicksBefore, 20);
  // Each round sets the slider to 0.05, 0.95 and then 0.4, three changes, so 20 rounds give 60.
  EXPECT_GT(drags, 40);
  EXPECT_GT(scale, 1.0f);
}

}  // namespace
