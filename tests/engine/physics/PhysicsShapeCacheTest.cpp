// Colliders keep their world shape between steps until something that shapes it
// changes: the object, a parent, or the collider's own size.
#include <functional>

#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace {

using physics_test::PhysicsScene;

TEST(PhysicsShapeCache, APinMovedThroughItsParentOrGrownIsSeenAtTheNextStep) {
  PhysicsScene s;
  engine::GameObject& holder = s.scene.CreateObject("Holder");
  engine::GameObject& pin = s.Pin("Pin", glm::vec3(0.0f));
  pin.transform().SetParent(&holder.transform());
  engine::GameObject& ball = s.Ball("Ball", glm::vec3(3.0f, 0.0f, 0.0f));
  s.Step();
  s.Step();
  ASSERT_TRUE(s.log.empty());

  // Only the parent moves: the pin now stands on the ball.
  holder.transform().SetPosition(glm::vec3(3.0f, 0.0f, 0.0f));
  s.Step();
  EXPECT_EQ(s.log, (std::vector<std::string>{"Ball>Pin", "Pin>Ball"}));

  // Back away, then grow the pin's trigger until it reaches the resting ball.
  s.log.clear();
  holder.transform().SetPosition(glm::vec3(4.5f, 0.0f, 0.0f));
  s.Step();
  ASSERT_TRUE(s.log.empty());
  static_cast<engine::CapsuleCollider&>(physics_test::ColliderOf(pin)).SetRadius(1.4f);
  s.Step();
  EXPECT_EQ(s.log, (std::vector<std::string>{"Ball>Pin", "Pin>Ball"}));
  (void)ball;
}

// A step after which no transform changed passes over the colliders' chains; every
// other change a proxy is made from must still reach the very next step. Each case
// rests a ball (stepped twice, so it has no travel left) by a pin that cannot touch it,
// then changes one thing without moving any transform, or moves one only by re-parenting.
TEST(PhysicsShapeCache, AChangeWithoutAMoveIsSeenAtTheNextStep) {
  struct Case {
    const char* name;
    // Sets the pin apart from the ball (run before the resting steps).
    std::function<void(PhysicsScene&, engine::GameObject& pin, engine::GameObject& ball)> arrange;
    std::function<void(PhysicsScene&, engine::GameObject& pin, engine::GameObject& ball)> change;
  };
  auto capsule = [](engine::GameObject& pin) -> engine::CapsuleCollider& {
    return static_cast<engine::CapsuleCollider&>(physics_test::ColliderOf(pin));
  };
  const glm::vec3 away(4.0f, 0.0f, 0.0f);
  const std::vector<Case> cases = {
      {"grown", [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { pin.transform().SetPosition(away); },
       [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { capsule(pin).SetRadius(3.8f); }},
      {"centre moved",
       [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { pin.transform().SetPosition(away); },
       [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { capsule(pin).SetCenter(-away); }},
      {"made a trigger", [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { capsule(pin).SetTrigger(false); },
       [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { capsule(pin).SetTrigger(true); }},
      {"switched on", [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { capsule(pin).SetEnabled(false); },
       [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { capsule(pin).SetEnabled(true); }},
      {"activated", [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { pin.SetActive(false); },
       [&](PhysicsScene&, engine::GameObject& pin, engine::GameObject&) { pin.SetActive(true); }},
      {"given a body",
       [&](PhysicsScene&, engine::GameObject&, engine::GameObject& ball) {
         // A ball without its body: two colliders without one never meet.
         physics_test::ColliderOf(ball).SetEnabled(false);
       },
       [&](PhysicsScene& s, engine::GameObject&, engine::GameObject& ball) {
         engine::GameObject& bare = s.scene.CreateObject("Bare");
         bare.AddComponent<physics_test::EnterLog>(&s.log);
         bare.AddComponent<engine::SphereCollider>();
         s.Step();
         s.Step();
         s.log.clear();
         bare.AddComponent<engine::Rigidbody>();
         (void)ball;
       }},
      {"parent re-parented",
       [&](PhysicsScene& s, engine::GameObject& pin, engine::GameObject&) {
         engine::GameObject& holder = s.scene.CreateObject("Holder");
         holder.transform().SetPosition(away);
         pin.transform().SetParent(&holder.transform(), false);
       },
       [&](PhysicsScene& s, engine::GameObject& pin, engine::GameObject&) {
         // The holder keeps its local place under a parent at minus its offset.
         engine::GameObject& base = s.scene.CreateObject("Base");
         base.transform().SetPosition(-away);
         pin.transform().GetParent()->SetParent(&base.transform(), false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    engine::GameObject& pin = s.Pin("Pin", glm::vec3(0.0f));
    engine::GameObject& ball = s.Ball("Ball", glm::vec3(0.0f));
    c.arrange(s, pin, ball);
    s.Step();
    s.Step();
    s.log.clear();
    c.change(s, pin, ball);
    s.Step();
    EXPECT_EQ(s.log.size(), 2u);
    if (s.log.size() == 2u) {
      EXPECT_EQ(s.log[1].substr(0, 4), "Pin>");
    }
  }
}

// A ball that moved at the first step of a frame and stands at the second is placed
// as the long way places it: a pin grown onto where it stands reports it once, and one
// grown onto where it came from (its travel is over) not at all.
TEST(PhysicsShapeCache, ABallThatStoppedTouchesWhereItStands) {
  PhysicsScene s;
  engine::GameObject& pin = s.Pin("Pin", glm::vec3(0.0f, 0.0f, 0.0f));
  engine::GameObject& ball = s.Ball("Ball", glm::vec3(-6.0f, 0.0f, 0.0f));
  s.Step();
  ball.transform().SetPosition(glm::vec3(6.0f, 0.0f, 0.0f));
  s.scene.Tick(0.04);  // two steps: the ball travels through the pin, then stands
  EXPECT_EQ(s.log, (std::vector<std::string>{"Ball>Pin", "Pin>Ball"}));
  s.log.clear();
  auto& capsule = static_cast<engine::CapsuleCollider&>(physics_test::ColliderOf(pin));
  capsule.SetCenter(glm::vec3(-4.0f, 0.0f, 0.0f));
  s.Step();
  EXPECT_TRUE(s.log.empty());
  capsule.SetCenter(glm::vec3(5.5f, 0.0f, 0.0f));
  s.Step();
  EXPECT_EQ(s.log, (std::vector<std::string>{"Ball>Pin", "Pin>Ball"}));
}

}  // namespace
