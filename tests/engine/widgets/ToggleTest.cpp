/*
 * Covers a toggle's three ways of changing: SetIsOn, Click and a direct write to isOn. The first
 * two notify listeners when the value really changes, while a direct write is silent and reaches
 * the checkmark's active state at the next tick.
 */
#include "engine/widgets/Toggle.h"

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Image.h"

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Toggle;

// A sound toggle with its checkmark as a child image.
class SoundToggle : public testing::Test {
 protected:
  SoundToggle() {
    toggle.checkmark = &check.AddComponent<engine::Image>();
    toggle.onValueChanged.Add([this] { ++changes; });
  }

  Scene scene;
  GameObject& object = scene.CreateObject("Sound");
  Toggle& toggle = object.AddComponent<Toggle>();
  // Declared after the object because it is created as that object's child, and filled in before
  // the constructor body links its image to the toggle.
  GameObject& check = scene.CreateObject("Check", &object.transform());
  int changes = 0;
};

TEST_F(SoundToggle, SetIsOnNotifiesOnlyOnAChangeAndShowsTheCheckmark) {
  struct Step {
    bool set;
    bool on;
    int changes;
  };
  // The toggle starts off, so the first step already counts as a change.
  const Step steps[] = {{true, true, 1}, {true, true, 1}, {false, false, 2}, {false, false, 2}, {true, true, 3}};
  for (const Step& s : steps) {
    toggle.SetIsOn(s.set);
    EXPECT_EQ(toggle.GetIsOn(), s.on);
    EXPECT_EQ(check.activeSelf(), s.on);
    EXPECT_EQ(changes, s.changes) << "after SetIsOn(" << s.set << ")";
  }
}

TEST_F(SoundToggle, ClickFlipsOnlyWhileInteractableAndShown) {
  toggle.Click();
  EXPECT_TRUE(toggle.GetIsOn());
  toggle.interactable = false;
  toggle.Click();
  EXPECT_TRUE(toggle.GetIsOn());
  toggle.interactable = true;
  object.SetActive(false);
  toggle.Click();
  EXPECT_TRUE(toggle.GetIsOn());
  object.SetActive(true);
  toggle.Click();
  EXPECT_FALSE(toggle.GetIsOn());
  // Two of the four clicks counted: the first and the last.
  EXPECT_EQ(changes, 2);
}

TEST_F(SoundToggle, ValueSetBeforeTheFirstFrameShowsItsCheckmark) {
  toggle.isOn = false;
  scene.Tick(1.0 / 60.0);
  EXPECT_FALSE(check.activeSelf());

  Toggle& preset = scene.CreateObject("Vibration").AddComponent<Toggle>();
  GameObject& mark = scene.CreateObject("Mark");
  // The mark starts opposite to the value, so the tick has to switch it on.
  mark.SetActive(false);
  preset.checkmark = &mark.AddComponent<engine::Image>();
  preset.isOn = true;
  scene.Tick(1.0 / 60.0);
  EXPECT_TRUE(mark.activeSelf());
  // The listener is on the fixture's toggle alone, so this speaks for its direct write and not for
  // the preset's.
  EXPECT_EQ(changes, 0);
}

}  // namespace
