/*
 * Asks the hit test directly whether a screen point lies over something that catches touches,
 * using one plain graphic on a scaled canvas. A point counts when it falls inside the graphic's
 * rectangle after the canvas scale and the object's own scale, and when the graphic is active,
 * takes raycasts and is on a screen canvas. The input service gives the same answer for a finger
 * once the tester is handed to it.
 */
#include "engine/widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace {

using engine::Canvas;
using engine::GameObject;
using engine::Graphic;
using engine::RectTransform;
using engine::Scene;
using engine::WidgetEvents;

// A 540 x 960 screen, a canvas at scale 2 and a 50 x 20 button anchored 10 units from
// its lower left corner: on screen the button covers pixels (20, 20) to (120, 60).
class ButtonOnCanvas : public testing::Test {
 protected:
  ButtonOnCanvas() {
    canvas.scaleFactor = 2.0f;
    // With anchors and pivot all in the corner, the anchored position is the gap from the screen's
    // corner, and scaling the object grows it up and to the right.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.sizeDelta = {50.0f, 20.0f};
    rect.SetAnchoredPosition({10.0f, 10.0f});
  }

  Scene scene;
  GameObject& hud = scene.CreateObject("Hud");
  Canvas& canvas = hud.AddComponent<Canvas>();
  GameObject& button = scene.CreateObject("Button", &hud.transform());
  RectTransform& rect = button.AddComponent<RectTransform>();
  Graphic& graphic = button.AddComponent<Graphic>();
  // Built straight on the scene instead of being added as a service; its answers need no tick
  // first.
  WidgetEvents tester{scene};
};

TEST_F(ButtonOnCanvas, PointsInsideTheGraphicAreOverTheUi) {
  // The lower left corner itself counts as inside.
  for (glm::vec2 p : {glm::vec2(25.0f, 25.0f), glm::vec2(20.0f, 20.0f), glm::vec2(119.0f, 59.0f)})
    EXPECT_TRUE(tester.IsOverInteractable(p)) << p.x << ", " << p.y;
  // These miss to the right, to the left by one pixel, above by one pixel, and at the screen's
  // centre.
  for (glm::vec2 p : {glm::vec2(130.0f, 25.0f), glm::vec2(19.0f, 40.0f), glm::vec2(60.0f, 61.0f),
                      glm::vec2(270.0f, 480.0f)})
    EXPECT_FALSE(tester.IsOverInteractable(p)) << p.x << ", " << p.y;

  // The input asks it with the finger's position.
  engine::Input& input = scene.AddService<engine::Input>();
  input.SetUiHitTester(&tester);
  input.PressFinger(0, {30.0f, 30.0f});
  scene.Tick(1.0 / 60.0);
  EXPECT_TRUE(input.IsPointerOverUI(0));
}

TEST_F(ButtonOnCanvas, ScaleOfTheObjectCountsAndHiddenOrPassiveGraphicsDoNot) {
  button.transform().SetLocalScale(glm::vec3(1.5f));  // mid-punch: 150 x 60 pixels
  // The pivot stays at (20, 20), so at 1.5 the button reaches (170, 80) and takes in a point that
  // is outside at scale 1.
  EXPECT_TRUE(tester.IsOverInteractable({130.0f, 75.0f}));
  button.transform().SetLocalScale(glm::vec3(0.0f));  // scaled away
  EXPECT_FALSE(tester.IsOverInteractable({20.0f, 20.0f}));
  button.transform().SetLocalScale(glm::vec3(1.0f));

  // Each condition is switched off by itself and then restored, so a miss has a single cause.
  graphic.raycastTarget = false;
  EXPECT_FALSE(tester.IsOverInteractable({25.0f, 25.0f}));
  graphic.raycastTarget = true;
  hud.SetActive(false);
  EXPECT_FALSE(tester.IsOverInteractable({25.0f, 25.0f}));
  hud.SetActive(true);
  canvas.renderMode = Canvas::RenderMode::WorldSpace;
  EXPECT_FALSE(tester.IsOverInteractable({25.0f, 25.0f}));
  canvas.renderMode = Canvas::RenderMode::ScreenSpaceOverlay;

  // A label is a graphic too, nested under another widget.
  graphic.raycastTarget = false;
  GameObject& label = scene.CreateObject("Label", &button.transform());
  RectTransform& labelRect = label.AddComponent<RectTransform>();
  labelRect.sizeDelta = {10.0f, 10.0f};
  labelRect.SetAnchoredPosition({0.0f, 0.0f});  // centred on the button: pixels (60, 30) to (80, 50)
  label.AddComponent<engine::Text>().SetText("BUY");
  EXPECT_TRUE(tester.IsOverInteractable({70.0f, 40.0f}));
  EXPECT_FALSE(tester.IsOverInteractable({25.0f, 25.0f}));
}

}  // namespace
