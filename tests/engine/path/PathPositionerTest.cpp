/*
 * Checks a component that holds an object at a distance along a path, facing along or against it
 * and shifted by an offset. SetPath and SetDistance place the object at once, while a field
 * written directly or a rebuilt path is picked up by the next tick. Without such a change a tick
 * leaves the transform as it is.
 */
#include "engine/path/PathPositioner.h"

#include "PathTestScene.h"
#include "engine/scene/GameObject.h"

namespace {

using path_test::ExpectNear;
using path_test::SetPathPoints;
using path_test::Spiral;
using path_test::Straight;
using Direction = engine::PathPositioner::Direction;

class Positioner : public path_test::PathScene {
 protected:
  // Must come before positioner, which is added to it as a component.
  engine::GameObject& pin = scene.CreateObject("Pin");
  engine::PathPositioner& positioner = pin.AddComponent<engine::PathPositioner>();
};

struct PlaceCase {
  const char* name;
  Direction direction;
  glm::vec2 offset;
  glm::vec3 position;
  glm::vec3 forward;
};

// Facing backward turns the object's right from +x to -x. The offset (1, 0.5) at distance 3 then
// lands at (-1, 0.5, 3), where facing forward gives (1, 0.5, 3).
TEST_F(Positioner, PlacesAtDistanceWithOffsetOnTheSideItFaces) {
  SetPathPoints(path, Straight(10.0f));  // forward +z, up +y, right +x
  const PlaceCase cases[] = {
      {"forward on the path", Direction::Forward, {0.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 1.0f}},
      {"forward, right and up", Direction::Forward, {1.0f, 0.5f}, {1.0f, 0.5f, 3.0f}, {0.0f, 0.0f, 1.0f}},
      {"backward, same offset", Direction::Backward, {1.0f, 0.5f}, {-1.0f, 0.5f, 3.0f}, {0.0f, 0.0f, -1.0f}},
  };
  for (const auto& c : cases) {
    positioner.direction = c.direction;
    positioner.offset = c.offset;
    positioner.distance = 3.0f;
    // Applies the three fields above without a tick, also in the later cases, where this path is
    // already set.
    positioner.SetPath(&path);
    ExpectNear(pin.transform().GetPosition(), c.position, 1e-5f, c.name);
    ExpectNear(pin.transform().Forward(), c.forward, 1e-5f, c.name);
    ExpectNear(pin.transform().Up(), {0.0f, 1.0f, 0.0f}, 1e-5f, c.name);
    // The offset's x is always along the object's own right.
    ExpectNear(pin.transform().GetPosition(),
               path.EvaluateAtDistance(3.0f).position + pin.transform().Right() * c.offset.x +
                   glm::vec3(0.0f, c.offset.y, 0.0f),
               1e-5f, c.name);
  }
}

TEST_F(Positioner, FollowsARebuiltPathAndChangedSettingsAfterTheFrame) {
  SetPathPoints(path, Spiral(1.0f));
  positioner.SetPath(&path);
  positioner.SetDistance(7.0f);
  ExpectNear(pin.transform().GetPosition(), path.EvaluateAtDistance(7.0f).position, 1e-5f, "placed at once");

  // Unchanged, the positioner leaves the object alone.
  pin.transform().SetPosition({50.0f, 0.0f, 0.0f});
  // Moving the object by hand is no change to the positioner, so the tick does not pull it back.
  scene.Tick(1.0 / 60.0);
  ExpectNear(pin.transform().GetPosition(), {50.0f, 0.0f, 0.0f}, 1e-6f, "no repose without a change");

  // The road moved: the pin goes with it at the same distance.
  std::vector<glm::vec3> moved = Spiral(1.0f);
  for (glm::vec3& p : moved) p += glm::vec3(0.0f, -4.0f, 0.0f);
  // No setting of the positioner is touched here; the rebuild alone makes the next tick place the
  // pin again.
  SetPathPoints(path, moved);
  scene.Tick(1.0 / 60.0);
  ExpectNear(pin.transform().GetPosition(), path.EvaluateAtDistance(7.0f).position, 1e-5f, "after a rebuild");

  // Both fields are written without a setter, and one tick picks up both.
  positioner.distance = 12.0f;
  positioner.direction = Direction::Backward;
  scene.Tick(1.0 / 60.0);
  const engine::PathSample s = path.EvaluateAtDistance(12.0f);
  ExpectNear(pin.transform().GetPosition(), s.position, 1e-5f, "new distance");
  // The sample's forward is the path's own direction, hence the minus sign for an object that
  // faces backward.
  ExpectNear(pin.transform().Forward(), -s.forward, 1e-5f, "facing back");
}

}  // namespace
