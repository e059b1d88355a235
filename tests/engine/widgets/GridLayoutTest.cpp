#include "engine/widgets/GridLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/RectTransform.h"

namespace {

using engine::GameObject;
using engine::GridLayout;
using engine::RectTransform;
using engine::Scene;

// A 300 x 200 shop panel, pivoted at its centre (top-left corner at (-150, 100)), with
// five 50 x 40 cells in rows of four, 10 x 5 apart, 8 in from the left and 6 from the top.
class ShopGrid : public testing::Test {
 protected:
  ShopGrid() {
    panelRect.sizeDelta = {300.0f, 200.0f};
    grid.cellSize = {50.0f, 40.0f};
    grid.spacing = {10.0f, 5.0f};
    grid.padding = {8.0f, 6.0f};
    for (int i = 0; i < 5; ++i) {
      GameObject& item = scene.CreateObject("Ball", &panel.transform());
      items.push_back(&item.AddComponent<RectTransform>());
    }
  }

  // The local top-left corner of the cell at the index.
  static glm::vec2 Cell(int column, int row) {
    return {-150.0f + 8.0f + 60.0f * static_cast<float>(column), 100.0f - 6.0f - 45.0f * static_cast<float>(row)};
  }
  static glm::vec2 TopLeft(const RectTransform& rect) {
    const engine::Rect local = rect.GetLocalRect();
    return {local.min.x, local.max.y};
  }

  Scene scene;
  GameObject& panel = scene.CreateObject("Shop");
  RectTransform& panelRect = panel.AddComponent<RectTransform>();
  GridLayout& grid = panel.AddComponent<GridLayout>();
  std::vector<RectTransform*> items;
};

TEST_F(ShopGrid, ChildrenFillRowsFromTheTopLeft) {
  grid.Layout();
  const glm::vec2 expected[] = {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(0, 1)};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RectTransform& item = *items[i];
    EXPECT_EQ(TopLeft(item), expected[i]) << "child " << i;
    EXPECT_EQ(item.GetSize(), glm::vec2(50.0f, 40.0f)) << "child " << i;
    EXPECT_EQ(item.anchorMin, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(item.anchorMax, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(item.pivot, glm::vec2(0.0f, 1.0f));
  }
  EXPECT_EQ(items[4]->GetAnchoredPosition(), glm::vec2(8.0f, -51.0f));

  grid.columns = 0;  // taken as one column
  grid.Layout();
  EXPECT_EQ(TopLeft(*items[2]), Cell(0, 2));
}

// A cell made with the default centred pivot holds a label at its top: laid out, the
// label is still at the cell's top, wherever the cell moved.
TEST_F(ShopGrid, ACellsContentsStayWhereTheyWereInTheCell) {
  GameObject& label = scene.CreateObject("Level", &items[1]->transform());
  auto& labelRect = label.AddComponent<RectTransform>();
  labelRect.anchorMin = labelRect.anchorMax = {0.5f, 1.0f};
  labelRect.sizeDelta = {40.0f, 10.0f};
  labelRect.SetAnchoredPosition({0.0f, -5.0f});
  grid.Layout();
  EXPECT_EQ(labelRect.GetAnchoredPosition(), glm::vec2(0.0f, -5.0f));
  // In the panel's space: the cell's top centre, 5 down.
  const glm::vec3 local = label.transform().GetLocalPosition() + items[1]->transform().GetLocalPosition();
  EXPECT_EQ(glm::vec2(local.x, local.y), Cell(1, 0) + glm::vec2(25.0f, -5.0f));
}

TEST_F(ShopGrid, LateUpdateClosesTheGapOfAHiddenChildAndOnlyThen) {
  scene.Tick(1.0 / 60.0);
  EXPECT_EQ(TopLeft(*items[4]), Cell(0, 1));

  // Same count: a hand-placed child stays where it was put.
  items[0]->SetAnchoredPosition({1.0f, -1.0f});
  scene.Tick(1.0 / 60.0);
  EXPECT_EQ(items[0]->GetAnchoredPosition(), glm::vec2(1.0f, -1.0f));

  items[1]->gameObject().SetActive(false);
  scene.Tick(1.0 / 60.0);
  EXPECT_EQ(TopLeft(*items[0]), Cell(0, 0));
  EXPECT_EQ(TopLeft(*items[2]), Cell(1, 0));
  EXPECT_EQ(TopLeft(*items[4]), Cell(3, 0));
  // The hidden child keeps its old cell, ready to come back.
  EXPECT_EQ(TopLeft(*items[1]), Cell(1, 0));

  items[1]->gameObject().SetActive(true);
  scene.Tick(1.0 / 60.0);
  EXPECT_EQ(TopLeft(*items[2]), Cell(2, 0));
  EXPECT_EQ(TopLeft(*items[4]), Cell(0, 1));
}

}  // namespace
