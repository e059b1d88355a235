/*
 * Drives one slider through its two inputs, a value set by code and a screen x from a drag, and
 * counts the change events that follow. Both clamp to the current range and ignore NaN, but a
 * slider that is not interactable refuses the drag alone.
 */
#include "engine/widgets/Slider.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Scene;
using engine::Slider;

constexpr float kSliderNaN = std::numeric_limits<float>::quiet_NaN();

class VolumeSlider : public testing::Test {
 protected:
  VolumeSlider() { slider.onValueChanged.Add([this] { ++changes; }); }

  Scene scene;
  Slider& slider = scene.CreateObject("Volume").AddComponent<Slider>();
  int changes = 0;
};

TEST_F(VolumeSlider, SetValueClampsIgnoresNaNAndNotifiesOnlyOnAChange) {
  struct Step {
    float set;
    float value;
    int changes;
  };
  // The steps build on one another, so the count is a running total. Going from 0 to -0.0 is no
  // change, because the two compare equal.
  const Step steps[] = {
      {0.25f, 0.25f, 1}, {0.25f, 0.25f, 1}, {3.0f, 1.0f, 2},     {1.5f, 1.0f, 2},
      {kSliderNaN, 1.0f, 2},   {-2.0f, 0.0f, 3},  {-0.0f, 0.0f, 3},    {std::numeric_limits<float>::infinity(), 1.0f, 4},
  };
  for (const Step& s : steps) {
    slider.SetValue(s.set);
    EXPECT_EQ(slider.GetValue(), s.value) << "after SetValue(" << s.set << ")";
    EXPECT_EQ(changes, s.changes) << "after SetValue(" << s.set << ")";
  }
}

TEST_F(VolumeSlider, ValueIsReadThroughTheCurrentRange) {
  slider.SetValue(0.2f);
  slider.minValue = 0.5f;
  EXPECT_EQ(slider.GetValue(), 0.5f);
  // Already the shown value: no change to report.
  slider.SetValue(0.1f);
  // The one event is from the first SetValue: moving minValue raises none, and 0.1 clamps to the
  // 0.5 already shown.
  EXPECT_EQ(changes, 1);
}

TEST_F(VolumeSlider, ScreenXMapsAcrossTheSpanAndClampsBeyondIt) {
  slider.minValue = -1.0f;
  slider.maxValue = 1.0f;
  struct Drag {
    float x, left, right;
    float value;
  };
  // x 150 is a quarter of the way from 100 to 300, so the value is -1 + 0.25 * 2 = -0.5. The
  // ignored drags come after one that left 1, which must survive them.
  const Drag drags[] = {
      {200.0f, 100.0f, 300.0f, 0.0f},  {150.0f, 100.0f, 300.0f, -0.5f}, {300.0f, 100.0f, 300.0f, 1.0f},
      {20.0f, 100.0f, 300.0f, -1.0f},  {900.0f, 100.0f, 300.0f, 1.0f},
      {250.0f, 300.0f, 300.0f, 1.0f},  // an empty span is ignored
      {250.0f, 300.0f, 100.0f, 1.0f},  // so is a reversed one
      {kSliderNaN, 100.0f, 300.0f, 1.0f},
  };
  for (const Drag& d : drags) {
    slider.SetFromScreenX(d.x, d.left, d.right);
    EXPECT_EQ(slider.GetValue(), d.value) << d.x << " in " << d.left << ".." << d.right;
  }

  slider.interactable = false;
  slider.SetFromScreenX(100.0f, 100.0f, 300.0f);
  EXPECT_EQ(slider.GetValue(), 1.0f);
  slider.SetValue(0.0f);  // the game may still set it
  EXPECT_EQ(slider.GetValue(), 0.0f);
}

}  // namespace
