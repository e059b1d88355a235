/*
 * Checks when a button's click reaches its onClick listeners: it must be interactable, and both it
 * and its parents must be active. Each test builds a small scene, adds a counting listener and
 * calls Click directly.
 */
#include "engine/widgets/Button.h"

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Image.h"

namespace {

using engine::Button;
using engine::GameObject;
using engine::Scene;

struct ClickCase {
  const char* name;
  bool interactable;
  bool buttonActive;
  bool panelActive;
  // Expected listener runs, 1 or 0; it also gives the expected IsInteractable result.
  int clicks;
};
constexpr ClickCase kClicks[] = {
    {"interactable and shown", true, true, true, 1},
    {"not interactable (cannot afford)", false, true, true, 0},
    {"hidden itself", true, false, true, 0},
    {"panel above it hidden", true, true, false, 0},
};

TEST(Button, ClickRunsOnlyWhenInteractableAndActiveInHierarchy) {
  for (const ClickCase& c : kClicks) {
    Scene scene;
    GameObject& panel = scene.CreateObject("Panel");
    GameObject& object = scene.CreateObject("Buy", &panel.transform());
    Button& button = object.AddComponent<Button>();
    button.image = &object.AddComponent<engine::Image>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    button.interactable = c.interactable;
    object.SetActive(c.buttonActive);
    panel.SetActive(c.panelActive);

    EXPECT_EQ(button.IsInteractable(), c.clicks == 1) << c.name;
    button.Click();
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

TEST(Button, ClickThatHidesItsButtonRunsOnce) {
  Scene scene;
  GameObject& object = scene.CreateObject("Offer");
  Button& button = object.AddComponent<Button>();
  int clicks = 0;
  button.onClick.Add([&] {
    ++clicks;
    object.SetActive(false);
    // Clicks again from inside the listener. The object is already inactive, so this call does
    // nothing; otherwise the listener would keep calling itself.
    button.Click();
  });
  button.Click();
  button.Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
