// Colliders keep their world shape between steps until something that shapes it
// changes: the object, a parent, or the collider's own size.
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

}  // namespace
