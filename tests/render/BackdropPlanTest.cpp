// The kept backdrop holds the sky and the meshes that stand still, and is drawn again the
// moment any of them moves, changes, hides or joins, or the view changes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/BackdropPlan.h"
#include "engine/scene/Mesh.h"

namespace backdrop_plan_test {

using engine::BackdropPlan;
using Mode = BackdropPlan::Mode;

struct World {
  engine::Mesh road;
  engine::Mesh ball;
  BackdropPlan::View view;
  std::vector<BackdropPlan::Pose> poses;
  std::vector<bool> shown;

  World() {
    poses.push_back({&road, 1, glm::mat4(1.0f), glm::vec4(1.0f)});
    poses.push_back({&ball, 1, glm::mat4(1.0f), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)});
    shown.assign(poses.size(), true);
    view.width = 540;
    view.height = 960;
  }
};

// One frame: the settled flags as noted, and the mode.
Mode Frame(BackdropPlan& plan, const World& world, std::vector<bool>* settled = nullptr) {
  plan.BeginFrame(world.view);
  if (settled != nullptr) settled->assign(world.poses.size(), false);
  for (std::size_t i = 0; i < world.poses.size(); ++i) {
    if (!world.shown[i]) continue;
    const bool s = plan.Note(i, world.poses[i]);
    if (settled != nullptr) (*settled)[i] = s;
  }
  return plan.Decide();
}

// Runs frames until both meshes have settled and the backdrop is kept.
void Settle(BackdropPlan& plan, const World& world) {
  for (std::uint32_t f = 0; f <= BackdropPlan::kSettleFrames + 1; ++f) Frame(plan, world);
  ASSERT_EQ(Frame(plan, world), Mode::kCopy);
}

TEST(BackdropPlan, KeepsWhatStandsStillAndCopiesItUntilSomethingChanges) {
  BackdropPlan plan;
  World world;
  plan.Reset(world.poses.size());
  // The view must stand still first; then a backdrop of the sky alone is drawn.
  EXPECT_EQ(Frame(plan, world), Mode::kDirect);
  std::vector<Mode> modes;
  std::vector<bool> settled;
  for (std::uint32_t f = 0; f < BackdropPlan::kSettleFrames + 2; ++f) modes.push_back(Frame(plan, world, &settled));
  EXPECT_EQ(modes[BackdropPlan::kViewSettleFrames - 1], Mode::kRedraw) << "the sky alone, once the view stood";
  EXPECT_EQ(modes[BackdropPlan::kViewSettleFrames], Mode::kCopy);
  // The frame both meshes settle in draws the backdrop again with them; then it is copied.
  EXPECT_EQ(modes[BackdropPlan::kSettleFrames - 1], Mode::kRedraw);
  EXPECT_EQ(modes[BackdropPlan::kSettleFrames], Mode::kCopy);
  EXPECT_EQ(settled, (std::vector<bool>{true, true}));
}

TEST(BackdropPlan, AnyChangeDrawsItAgain) {
  struct Case {
    std::string what;
    std::function<void(World&)> change;
    std::vector<bool> settledAfter;  // at the frame of the change
  };
  const std::vector<Case> cases = {
      {"a mesh moves", [](World& w) { w.poses[1].model[3].x += 0.01f; }, {true, false}},
      {"its colour changes", [](World& w) { w.poses[0].colour.y = 0.5f; }, {false, true}},
      {"its mesh is made again", [](World& w) { w.poses[0].version = 2; }, {false, true}},
      {"it shows another mesh", [](World& w) { w.poses[1].mesh = &w.road; }, {true, false}},
      {"it hides", [](World& w) { w.shown[1] = false; }, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackdropPlan plan;
    World world;
    plan.Reset(world.poses.size());
    Settle(plan, world);
    c.change(world);
    std::vector<bool> settled;
    EXPECT_EQ(Frame(plan, world, &settled), Mode::kRedraw);
    EXPECT_EQ(settled, c.settledAfter);
    // Drawn again without it, the backdrop is copied from then on.
    EXPECT_EQ(Frame(plan, world), Mode::kCopy);
  }
}

TEST(BackdropPlan, AMovingViewOrAShownMeshThatSettlesDrawsItAgain) {
  BackdropPlan plan;
  World world;
  plan.Reset(world.poses.size());
  Settle(plan, world);
  // A camera that moves every frame keeps the frame drawn whole.
  for (int f = 0; f < 5; ++f) {
    world.view.viewProj[3].y += 0.1f;
    EXPECT_EQ(Frame(plan, world), Mode::kDirect);
  }
  for (std::uint32_t f = 1; f < BackdropPlan::kViewSettleFrames; ++f) EXPECT_EQ(Frame(plan, world), Mode::kDirect);
  EXPECT_EQ(Frame(plan, world), Mode::kRedraw);
  EXPECT_EQ(Frame(plan, world), Mode::kCopy);

  // A mesh shown again joins the backdrop once it has stood still for long enough.
  world.shown[1] = false;
  EXPECT_EQ(Frame(plan, world), Mode::kRedraw);
  world.shown[1] = true;
  std::vector<Mode> modes;
  for (std::uint32_t f = 0; f <= BackdropPlan::kSettleFrames; ++f) modes.push_back(Frame(plan, world));
  EXPECT_EQ(modes.front(), Mode::kCopy) << "shown again, it is drawn over the backdrop";
  EXPECT_EQ(modes.back(), Mode::kRedraw) << "settled, it joins";

  // A screen of another size, and a plan that gave up, draw whole.
  world.view.width = 720;
  EXPECT_EQ(Frame(plan, world), Mode::kDirect);
  plan.Disable();
  for (int f = 0; f < 40; ++f) EXPECT_EQ(Frame(plan, world), Mode::kDirect);
}

}  // namespace backdrop_plan_test
