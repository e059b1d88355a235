/*
 * Checks how a rectangle's anchors, pivot and size delta become a local position and a size under
 * another rectangle, under no rectangle and under a screen canvas. Anchors are fractions of the
 * parent's rectangle, and the anchored position is the pivot's offset from the point they pick
 * out. The tests set those fields first, because SetAnchoredPosition works from them as they stand
 * when it writes the transform.
 */
#include "engine/widgets/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Canvas.h"

namespace {

using engine::Canvas;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Scene;

struct AnchorCase {
  const char* name;
  glm::vec2 parentPivot;
  glm::vec2 anchorMin, anchorMax, pivot, sizeDelta;
  glm::vec2 anchored;
  glm::vec2 local;  // where the anchored position puts the object in its parent
  glm::vec2 size;
};

// The parent is 200 x 100.
const AnchorCase kAnchors[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {10, 20}, {10, 20}, {30, 40}},
    {"lower left corner", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {30, 40}, {15, 20}, {-85, -30}, {30, 40}},
    {"upper right, pivot in its corner", {0.5f, 0.5f}, {1, 1}, {1, 1}, {1, 1}, {30, 40}, {-5, -5}, {95, 45}, {30, 40}},
    {"centred in a parent pivoted at its corner", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {0, 0},
     {100, 50}, {30, 40}},
    {"top bar stretched across", {0.5f, 0.5f}, {0, 1}, {1, 1}, {0.5f, 1}, {-20, 30}, {0, -10}, {0, 40}, {180, 30}},
    {"stretched both ways, pivot in a corner", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {-100, -50},
     {200, 100}},
};

TEST(RectTransform, AnchoredPositionIsMeasuredFromTheAnchorsInTheParent) {
  for (const AnchorCase& c : kAnchors) {
    Scene scene;
    GameObject& panel = scene.CreateObject("Panel");
    auto& parent = panel.AddComponent<RectTransform>();
    parent.sizeDelta = {200.0f, 100.0f};
    parent.pivot = c.parentPivot;
    GameObject& item = scene.CreateObject("Item", &panel.transform());
    auto& rect = item.AddComponent<RectTransform>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.sizeDelta = c.sizeDelta;
    // The depth of 7 shows that anchoring writes x and y and leaves z alone.
    item.transform().SetLocalPosition({0.0f, 0.0f, 7.0f});

    // For the top bar the parent spans (-100, -50) to (100, 50). The anchors and pivot pick out
    // (0, 50), so the offset of -10 gives y 40, and the width is 200 - 20 = 180.
    rect.SetAnchoredPosition(c.anchored);
    EXPECT_EQ(rect.GetParentRect(), &parent) << c.name;
    EXPECT_EQ(item.transform().GetLocalPosition(), glm::vec3(c.local, 7.0f)) << c.name;
    EXPECT_EQ(rect.GetAnchoredPosition(), c.anchored) << c.name;
    EXPECT_EQ(rect.GetSize(), c.size) << c.name;
    const Rect local = rect.GetLocalRect();
    EXPECT_EQ(local.min, c.local - c.pivot * c.size) << c.name;
    EXPECT_EQ(local.Size(), c.size) << c.name;
  }
}

TEST(RectTransform, WithoutAParentRectTheAnchoredPositionIsTheLocalPosition) {
  Scene scene;
  GameObject& root = scene.CreateObject("Root");
  auto& rect = root.AddComponent<RectTransform>();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  root.transform().SetLocalPosition({3.0f, -4.0f, 0.0f});
  EXPECT_EQ(rect.GetParentRect(), nullptr);
  EXPECT_EQ(rect.GetAnchoredPosition(), glm::vec2(3.0f, -4.0f));
  // With no parent to stretch across, anchors from 0 to 1 add nothing to the size.
  EXPECT_EQ(rect.GetSize(), rect.sizeDelta);
}

// A screen canvas's rectangle is the screen in canvas units, whatever its own rect says.
TEST(RectTransform, ChildrenOfAScreenCanvasAnchorToTheScreen) {
  Scene scene;  // 540 x 960 pixels
  GameObject& hud = scene.CreateObject("Hud");
  hud.AddComponent<Canvas>().scaleFactor = 2.0f;
  // If this small rectangle counted, its lower right corner would be (5, -5) and the child would
  // land at (-5, 5).
  hud.AddComponent<RectTransform>().sizeDelta = {10.0f, 10.0f};
  GameObject& money = scene.CreateObject("Money", &hud.transform());
  auto& corner = money.AddComponent<RectTransform>();
  corner.anchorMin = corner.anchorMax = corner.pivot = {1.0f, 0.0f};
  corner.SetAnchoredPosition({-10.0f, 10.0f});
  // 540 x 960 pixels at scale 2 are 270 x 480 units about the centre, so the lower right corner is
  // (135, -240) and the offset leads to (125, -230).
  EXPECT_EQ(money.transform().GetLocalPosition(), glm::vec3(125.0f, -230.0f, 0.0f));

  GameObject& shade = scene.CreateObject("Shade", &hud.transform());
  auto& full = shade.AddComponent<RectTransform>();
  full.anchorMin = {0.0f, 0.0f};
  full.anchorMax = {1.0f, 1.0f};
  full.sizeDelta = {0.0f, 0.0f};
  EXPECT_EQ(full.GetSize(), glm::vec2(270.0f, 480.0f));
}

}  // namespace
