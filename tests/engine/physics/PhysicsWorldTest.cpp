#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/scene/Time.h"

namespace {

using engine::Collider;
using engine::GameObject;
using physics_test::ColliderOf;
using physics_test::PhysicsScene;
using Log = std::vector<std::string>;

TEST(PhysicsContacts, BallEntersAPinOncePerPass) {
  PhysicsScene s;
  s.Pin("Pin", {0.0f, 0.0f, 0.0f});
  GameObject& ball = s.Ball("Ball", {-3.0f, 0.0f, 0.0f});
  s.Step();
  // 0.1 per step, so the ball stays inside the pin for several steps.
  s.Walk(ball, {-3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 60);
  EXPECT_EQ(s.log, (Log{"Ball>Pin", "Pin>Ball"})) << "the ball's side hears it first";

  s.Walk(ball, {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 30);
  for (int i = 0; i < 10; ++i) {
    ball.transform().SetPosition({0.02f * static_cast<float>(i), 0.0f, 0.0f});
    s.Step();
  }
  EXPECT_EQ(s.log.size(), 4u) << "coming back enters again, staying inside does not";

  s.Walk(ball, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f}, 10);
  s.Walk(ball, {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 10);
  EXPECT_EQ(s.log.size(), 6u) << "leaving and re-entering";
  EXPECT_EQ(s.world.ContactCount(), 3u);
}

enum class Kind { Sphere, Capsule, Box, ThinBox };

// Movers (objects with a Rigidbody) get the larger sizes; see the table below.
Collider& AddShape(GameObject& object, Kind kind) {
  const bool mover = object.GetComponent<engine::Rigidbody>() != nullptr;
  if (kind == Kind::Sphere) {
    auto& sphere = object.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(mover ? 0.35f : 0.05f);
    return sphere;
  }
  if (kind == Kind::Capsule) {
    auto& capsule = object.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(mover ? 0.2f : 0.05f);
    capsule.SetHeight(1.0f);
    return capsule;
  }
  auto& box = object.AddComponent<engine::BoxCollider>();
  box.SetSize(kind == Kind::Box ? glm::vec3(0.4f) : glm::vec3(2.0f, 2.0f, 0.01f));
  return box;
}

// The mover crosses z = 0 from z = -2 to z = 2 in a single frame, beside the trigger's
// centre by `beside`. Mover sphere 0.35, capsule 0.2 × 1 upright, box 0.4; trigger
// sphere 0.05, capsule 0.05 × 1 upright, thin box 2 × 2 × 0.01.
struct JumpCase {
  const char* name;
  Kind mover;
  Kind trigger;
  glm::vec3 beside;
  int enters;
};

const float kEdge = 0.35f / std::sqrt(2.0f);
const JumpCase kJumps[] = {
    {"sphere over a thin box", Kind::Sphere, Kind::ThinBox, {0.0f, 0.0f, 0.0f}, 1},
    {"sphere over a small sphere", Kind::Sphere, Kind::Sphere, {0.0f, 0.0f, 0.0f}, 1},
    {"sphere over a thin capsule", Kind::Sphere, Kind::Capsule, {0.0f, 0.0f, 0.0f}, 1},
    {"sphere grazing a small sphere", Kind::Sphere, Kind::Sphere, {0.4f - 1e-4f, 0.0f, 0.0f}, 1},
    {"sphere just missing a small sphere", Kind::Sphere, Kind::Sphere, {0.4f + 1e-4f, 0.0f, 0.0f}, 0},
    {"sphere grazing a capsule's cap", Kind::Sphere, Kind::Capsule, {0.0f, 0.85f - 1e-4f, 0.0f}, 1},
    {"sphere just missing a capsule's cap", Kind::Sphere, Kind::Capsule, {0.0f, 0.85f + 1e-4f, 0.0f}, 0},
    {"sphere grazing a box's edge", Kind::Sphere, Kind::ThinBox, {1.0f + kEdge - 1e-4f, 1.0f + kEdge - 1e-4f, 0.0f}, 1},
    {"sphere just missing a box's edge", Kind::Sphere, Kind::ThinBox,
     {1.0f + kEdge + 1e-4f, 1.0f + kEdge + 1e-4f, 0.0f}, 0},
    {"capsule grazing a small sphere", Kind::Capsule, Kind::Sphere, {0.25f - 1e-4f, 0.0f, 0.0f}, 1},
    {"capsule over a thin box", Kind::Capsule, Kind::ThinBox, {0.0f, 0.0f, 0.0f}, 1},
    {"box over a thin box", Kind::Box, Kind::ThinBox, {0.0f, 0.0f, 0.0f}, 1},
    {"box over a thin capsule", Kind::Box, Kind::Capsule, {0.0f, 0.0f, 0.0f}, 1},
};

TEST(PhysicsContacts, OneFrameJumpOverATriggerEntersOnceAndSpheresAreExact) {
  for (const JumpCase& c : kJumps) {
    PhysicsScene s;
    const engine::Scene::Bind bound(s.scene);
    GameObject& trigger = s.Object("Trigger", {0.0f, 0.0f, 0.0f});
    AddShape(trigger, c.trigger).SetTrigger(true);
    GameObject& mover = s.Object("Mover", c.beside + glm::vec3(0.0f, 0.0f, -2.0f));
    mover.AddComponent<engine::Rigidbody>();
    AddShape(mover, c.mover);
    s.Step();
    mover.transform().SetPosition(c.beside + glm::vec3(0.0f, 0.0f, 2.0f));
    // At ten times speed one frame runs eight steps; the first one carries the jump.
    engine::Time::SetTimeScale(10.0f);
    s.scene.Tick(1.0 / 60.0);
    s.scene.Tick(1.0 / 60.0);
    EXPECT_EQ(s.world.ContactCount(), static_cast<std::uint64_t>(c.enters)) << c.name;
    EXPECT_EQ(s.log.size(), 2u * static_cast<std::size_t>(c.enters)) << c.name;
  }
}

// Ways to switch a contact off, on either side of it.
struct Switch {
  const char* name;
  void (*set)(GameObject& ball, GameObject& pin, bool on);
};

const Switch kSwitches[] = {
    {"ball collider disabled", [](GameObject& ball, GameObject&, bool on) { ColliderOf(ball).SetEnabled(on); }},
    {"ball inactive", [](GameObject& ball, GameObject&, bool on) { ball.SetActive(on); }},
    {"pin collider disabled", [](GameObject&, GameObject& pin, bool on) { ColliderOf(pin).SetEnabled(on); }},
    {"pin inactive", [](GameObject&, GameObject& pin, bool on) { pin.SetActive(on); }},
    {"pin's parent inactive",
     [](GameObject&, GameObject& pin, bool on) {
       if (pin.transform().GetParent() == nullptr)
         pin.transform().SetParent(&pin.scene().CreateObject("Holder").transform());
       pin.transform().GetParent()->gameObject().SetActive(on);
     }},
};

TEST(PhysicsContacts, SwitchedOffCollidersReportNothing) {
  for (const Switch& sw : kSwitches) {
    PhysicsScene s;
    GameObject& pin = s.Pin("Pin", {0.0f, 0.0f, 0.0f});
    GameObject& ball = s.Ball("Ball", {-3.0f, 0.0f, 0.0f});
    sw.set(ball, pin, false);
    s.Step();
    s.Walk(ball, {-3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 20);
    s.Walk(ball, {3.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, 1);
    EXPECT_TRUE(s.log.empty()) << sw.name;
    EXPECT_EQ(s.world.ContactCount(), 0u) << sw.name;
  }
}

TEST(PhysicsContacts, TeleportWhileSwitchedOffReportsNothingButLandingInsideEnters) {
  for (const Switch& sw : kSwitches) {
    PhysicsScene s;
    GameObject& pin = s.Pin("Pin", {0.0f, 0.0f, 0.0f});
    GameObject& ball = s.Ball("Ball", {-3.0f, 0.0f, 0.0f});
    s.Step();
    sw.set(ball, pin, false);
    s.Step();
    ball.transform().SetPosition({3.0f, 0.0f, 0.0f});
    s.Step();
    sw.set(ball, pin, true);
    s.Step();
    s.Step();
    EXPECT_TRUE(s.log.empty()) << sw.name << ": the jump across the pin was made while off";

    sw.set(ball, pin, false);
    s.Step();
    ball.transform().SetPosition({0.1f, 0.0f, 0.0f});
    s.Step();
    sw.set(ball, pin, true);
    s.Step();
    s.Step();
    EXPECT_EQ(s.log, (Log{"Ball>Pin", "Pin>Ball"})) << sw.name << ": switched on inside the pin";
  }
}

// Eight balls side by side in the world's list are switched off, the first a step before
// the others, jump across their pins and come back: the step passes over a block of
// switched-off colliders at one look, and it still has to see the seven leave.
TEST(PhysicsContacts, ABlockOfBallsSwitchedOffStartsAgainWhereTheyStand) {
  PhysicsScene s;
  std::vector<GameObject*> balls;
  for (int i = 0; i < 8; ++i)
    balls.push_back(&s.Ball("Ball" + std::to_string(i), {-3.0f, 0.0f, 2.0f * static_cast<float>(i)}));
  for (int i = 0; i < 8; ++i) s.Pin("Pin" + std::to_string(i), {0.0f, 0.0f, 2.0f * static_cast<float>(i)});
  s.Step();
  ColliderOf(*balls[0]).SetEnabled(false);
  s.Step();
  for (GameObject* ball : balls) ColliderOf(*ball).SetEnabled(false);
  s.Step();
  for (GameObject* ball : balls)
    ball->transform().SetPosition(ball->transform().GetPosition() + glm::vec3(6.0f, 0.0f, 0.0f));
  s.Step();
  for (GameObject* ball : balls) ColliderOf(*ball).SetEnabled(true);
  s.Step();
  s.Step();
  EXPECT_TRUE(s.log.empty()) << "the jumps were made while off";
}

// A ball crosses where a switched-off pin stands, then rests beside it (their bounds meet,
// their shapes do not) as the pin comes on: the rest has no travel.
TEST(PhysicsContacts, ARestingBallMeetsAPinSwitchedOnBesideItWhereItStands) {
  PhysicsScene s;
  GameObject& ball = s.Ball("Ball", {-0.6f, 0.0f, 0.6f});
  GameObject& pin = s.Pin("Pin", {0.0f, 0.0f, 0.0f});
  ColliderOf(pin).SetEnabled(false);
  s.Step();
  ball.transform().SetPosition({0.6f, 0.0f, 0.6f});
  s.Step();
  ColliderOf(pin).SetEnabled(true);
  s.Step();
  s.Step();
  EXPECT_TRUE(s.log.empty()) << "the crossing was made while the pin was off";
  ball.transform().SetPosition({0.3f, 0.0f, 0.3f});
  s.Step();
  EXPECT_EQ(s.log, (Log{"Ball>Pin", "Pin>Ball"}));
}

// A ball whose place goes bad (NaN, an infinity) takes part in nothing; back on a good
// place, its sweep starts there.
TEST(PhysicsContacts, ABallOnABadPlaceTakesPartInNothingAndStartsAgainWhereItLands) {
  for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    PhysicsScene s;
    s.Pin("Pin", {0.0f, 0.0f, 0.0f});
    GameObject& ball = s.Ball("Ball", {-3.0f, 0.0f, 0.0f});
    s.Step();
    ball.transform().SetPosition({bad, 0.0f, 0.0f});
    s.Step();
    EXPECT_TRUE(s.log.empty()) << bad;
    ball.transform().SetPosition({3.0f, 0.0f, 0.0f});
    s.Step();
    EXPECT_TRUE(s.log.empty()) << bad << ": the way back crossed the pin from nowhere";
    ball.transform().SetPosition({0.1f, 0.0f, 0.0f});
    s.Step();
    EXPECT_EQ(s.log, (Log{"Ball>Pin", "Pin>Ball"})) << bad;
  }
}

// Both objects jump once, from their first place to their second, in one step.
struct PairCase {
  const char* name;
  bool ballBody;
  bool ballTrigger;
  bool pinBody;
  bool pinTrigger;
  glm::vec3 ballFrom;
  glm::vec3 ballTo;
  glm::vec3 pinFrom;
  glm::vec3 pinTo;
  Log expected;
};

TEST(PhysicsContacts, PairsNeedARigidbodyAndATrigger) {
  const glm::vec3 left{-3.0f, 0.0f, 0.0f};
  const glm::vec3 right{3.0f, 0.0f, 0.0f};
  const glm::vec3 origin{0.0f};
  const Log ballFirst{"Ball>Pin", "Pin>Ball"};
  const PairCase cases[] = {
      {"ball body, pin trigger", true, false, false, true, left, right, origin, origin, ballFirst},
      {"no body", false, false, false, true, left, right, origin, origin, {}},
      {"no trigger", true, false, false, false, left, right, origin, origin, {}},
      {"two bodies, no trigger", true, false, true, false, left, right, right, left, {}},
      {"a moving trigger body over a resting ball", false, false, true, true, origin, origin, left, right,
       {"Pin>Ball", "Ball>Pin"}},
      {"two bodies crossing", true, false, true, true, left, right, right, left, ballFirst},
      {"two trigger bodies", true, true, true, true, left, right, origin, origin, ballFirst},
      // Their paths cross, but the ball is long past when the pin gets there.
      {"two bodies missing in time", true, false, true, true, left, right, {0.0f, 0.0f, -6.0f}, origin, {}},
  };
  for (const PairCase& c : cases) {
    PhysicsScene s;
    GameObject& ball = s.Object("Ball", c.ballFrom);
    if (c.ballBody) ball.AddComponent<engine::Rigidbody>();
    auto& sphere = ball.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.35f);
    sphere.SetTrigger(c.ballTrigger);
    GameObject& pin = s.Object("Pin", c.pinFrom);
    if (c.pinBody) pin.AddComponent<engine::Rigidbody>();
    auto& capsule = pin.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.45f);
    capsule.SetTrigger(c.pinTrigger);
    s.Step();
    ball.transform().SetPosition(c.ballTo);
    pin.transform().SetPosition(c.pinTo);
    s.Step();
    s.Step();
    EXPECT_EQ(s.log, c.expected) << c.name;
  }
}

// A ball rests beside a pin while another ball runs far away, so most steps have
// something moving but not this pair. Then something other than motion makes the pair
// touch: that is one enter, and the pair keeps it while it rests and when it stirs.
struct StillChange {
  const char* name;
  glm::vec3 pinAt;
  bool pinTrigger;
  bool ballBody;
  void (*change)(GameObject& ball, GameObject& pin);
};

TEST(PhysicsContacts, ChangesOtherThanMotionStartContactsToo) {
  const StillChange cases[] = {
      {"a trigger moved onto the ball", {3.0f, 0.0f, 0.0f}, true, true,
       [](GameObject&, GameObject& pin) { pin.transform().SetPosition({0.2f, 0.0f, 0.0f}); }},
      {"a trigger grown over the ball", {1.2f, 0.0f, 0.0f}, true, true,
       [](GameObject&, GameObject& pin) { pin.GetComponent<engine::CapsuleCollider>()->SetRadius(1.0f); }},
      {"a collider made a trigger", {0.2f, 0.0f, 0.0f}, false, true,
       [](GameObject&, GameObject& pin) { ColliderOf(pin).SetTrigger(true); }},
      {"a Rigidbody given to the ball", {0.2f, 0.0f, 0.0f}, true, false,
       [](GameObject& ball, GameObject&) { ball.AddComponent<engine::Rigidbody>(); }},
  };
  for (const StillChange& c : cases) {
    PhysicsScene s;
    GameObject& ball = s.Object("Ball", {0.0f, 0.0f, 0.0f});
    if (c.ballBody) ball.AddComponent<engine::Rigidbody>();
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.35f);
    GameObject& pin = s.Pin("Pin", c.pinAt);
    ColliderOf(pin).SetTrigger(c.pinTrigger);
    GameObject& runner = s.Ball("Runner", {0.0f, 50.0f, 0.0f});
    s.Walk(runner, {0.0f, 50.0f, 0.0f}, {1.0f, 50.0f, 0.0f}, 3);
    EXPECT_TRUE(s.log.empty()) << c.name;
    c.change(ball, pin);
    s.Walk(runner, {1.0f, 50.0f, 0.0f}, {2.0f, 50.0f, 0.0f}, 5);
    EXPECT_EQ(s.log, (Log{"Ball>Pin", "Pin>Ball"})) << c.name;
    ball.transform().SetPosition({0.05f, 0.0f, 0.0f});
    s.Walk(runner, {2.0f, 50.0f, 0.0f}, {3.0f, 50.0f, 0.0f}, 3);
    EXPECT_EQ(s.log.size(), 2u) << c.name << ": stirring inside is no new contact";
  }
}

// The colliders that stand still lie on a grid over their own bounds: a pin far from
// the rest makes its cells coarse, a ball outside the grid reads its edge cells, and a
// pin moved or switched on far outside remakes it.
TEST(PhysicsBroadPhase, MoversOutsideTheGridAndFarPinsStillMeet) {
  PhysicsScene s;
  s.Pin("Near", {0.0f, 0.0f, 0.0f});
  s.Pin("Far", {4000.0f, 0.0f, 0.0f});
  GameObject& late = s.Pin("Late", {0.0f, 0.0f, 0.0f});
  late.SetActive(false);
  GameObject& high = s.Ball("High", {0.0f, 60.0f, 0.0f});
  GameObject& beyond = s.Ball("Beyond", {4003.0f, 0.0f, 0.0f});
  s.Step();
  s.Walk(beyond, {4003.0f, 0.0f, 0.0f}, {4000.2f, 0.0f, 0.0f}, 4);
  EXPECT_EQ(s.log, (Log{"Beyond>Far", "Far>Beyond"}));
  s.log.clear();
  // Far above the grid and then through the near pin within one step.
  s.Walk(high, {0.0f, 60.0f, 0.0f}, {0.0f, -60.0f, 0.0f}, 1);
  EXPECT_EQ(s.log, (Log{"High>Near", "Near>High"}));
  s.log.clear();
  late.transform().SetPosition({-9000.0f, 0.0f, -9000.0f});
  late.SetActive(true);
  s.Walk(high, {0.0f, -60.0f, 0.0f}, {-9000.0f, -0.5f, -9000.0f}, 1);
  EXPECT_EQ(s.log, (Log{"High>Late", "Late>High"}));
}

// A ball that jumps across three pins in one step: dispatch goes pin by pin.
struct Crossing {
  PhysicsScene s;
  GameObject& ball = s.Ball("Ball", {-3.0f, 0.0f, 0.0f});
  GameObject& pin1 = s.Pin("Pin1", {-1.5f, 0.0f, 0.0f});
  GameObject& pin2 = s.Pin("Pin2", {0.0f, 0.0f, 0.0f});
  GameObject& pin3 = s.Pin("Pin3", {1.5f, 0.0f, 0.0f});

  static physics_test::EnterLog& Listener(GameObject& object) { return *object.GetComponent<physics_test::EnterLog>(); }
  void Jump() {
    s.Step();
    ball.transform().SetPosition({3.0f, 0.0f, 0.0f});
    s.Step();
  }
};

TEST(PhysicsContacts, CallbacksMaySwitchOffMoveAndAddDuringDispatch) {
  {
    Crossing x;
    Crossing::Listener(x.ball).onEnter = [&x](Collider&) { x.ball.SetActive(false); };
    x.ball.AddComponent<physics_test::EnterLog>(&x.s.log);  // must not hear it once the ball is inactive
    x.Jump();
    EXPECT_EQ(x.s.log, (Log{"Ball>Pin1", "Pin1>Ball"})) << "the ball deactivated itself at the first pin";
    EXPECT_EQ(x.s.world.ContactCount(), 1u);
  }
  {
    Crossing x;
    Crossing::Listener(x.pin1).onEnter = [&x](Collider&) {
      ColliderOf(x.pin2).SetEnabled(false);
      x.pin3.SetActive(false);
      x.ball.transform().SetPosition({0.0f, 50.0f, 0.0f});
    };
    x.Jump();
    EXPECT_EQ(x.s.log, (Log{"Ball>Pin1", "Pin1>Ball"})) << "the first pin switched the others off";
  }
  {
    Crossing x;
    // Enough new components to move each object's component list in memory.
    auto grow = [](Collider& other) {
      for (int i = 0; i < 40; ++i) other.gameObject().AddComponent<engine::Component>();
    };
    for (GameObject* object : {&x.ball, &x.pin1, &x.pin2, &x.pin3}) Crossing::Listener(*object).onEnter = grow;
    x.Jump();
    EXPECT_EQ(x.s.log, (Log{"Ball>Pin1", "Pin1>Ball", "Ball>Pin2", "Pin2>Ball", "Ball>Pin3", "Pin3>Ball"}));
  }
}

// Hears the enters of one ball.
class Entered : public engine::Component {
 public:
  void OnTriggerEnter(Collider& other) override { others.push_back(&other); }
  std::vector<Collider*> others;
};

// Balls wander among triggers of every shape, turned and scaled, and now and then jump,
// switch off or move to another arm of the crowd. Every
// step's enters must be what a pass over all colliders finds: the triggers the ball's
// path touched, less those it already touched at the end of the last step.
// restChance: how often a ball stays where it is for a step (so it stands at the steps
// after a move); parked: balls that never switch on, made before the walkers.
void PlayCrowd(float restChance, int parked) {
  PhysicsScene s;
  std::mt19937 rng(20240611u);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  constexpr float kArm = 24.0f;
  constexpr float kWidth = 3.0f;
  auto onArm = [&](int arm) {
    glm::vec3 p{uniform(0.0f, kWidth), uniform(0.0f, kWidth), uniform(0.0f, kWidth)};
    p[arm] = uniform(0.0f, kArm);
    return p;
  };

  const engine::LayerMask triggers = engine::LayerBit(1);
  for (int i = 0; i < 48; ++i) {
    GameObject& object = s.scene.CreateObject("Trigger" + std::to_string(i));
    object.layer = 1;
    object.transform().SetPosition(onArm(i % 3));
    object.transform().SetEulerAngles({uniform(0.0f, 360.0f), uniform(0.0f, 360.0f), uniform(0.0f, 360.0f)});
    object.transform().SetLocalScale(glm::vec3(uniform(0.6f, 1.5f), uniform(0.6f, 1.5f), uniform(0.6f, 1.5f)));
    Collider* collider = nullptr;
    if (i / 3 % 3 == 0) {
      auto& sphere = object.AddComponent<engine::SphereCollider>();
      sphere.SetRadius(uniform(0.1f, 0.6f));
      collider = &sphere;
    } else if (i / 3 % 3 == 1) {
      auto& capsule = object.AddComponent<engine::CapsuleCollider>();
      capsule.SetRadius(uniform(0.05f, 0.4f));
      capsule.SetHeight(uniform(0.3f, 2.5f));
      capsule.SetDirection(i % 3);
      collider = &capsule;
    } else {
      auto& box = object.AddComponent<engine::BoxCollider>();
      box.SetSize({uniform(0.02f, 1.5f), uniform(0.02f, 1.5f), uniform(0.02f, 1.5f)});
      collider = &box;
    }
    collider->SetTrigger(true);
    collider->SetCenter({uniform(-0.3f, 0.3f), 0.0f, 0.0f});
  }
  for (int i = 0; i < 6; ++i) {
    GameObject& solid = s.scene.CreateObject("Solid" + std::to_string(i));
    solid.layer = 2;
    solid.transform().SetPosition(onArm(i % 3));
    solid.AddComponent<engine::SphereCollider>().SetRadius(1.0f);
  }

  struct Walker {
    GameObject* object = nullptr;
    Entered* heard = nullptr;
    bool wasOn = false;
    glm::vec3 last{0.0f};
    std::vector<Collider*> touching;
    std::vector<Collider*> expected;
  };
  for (int i = 0; i < parked; ++i) {
    GameObject& ball = s.scene.CreateObject("Parked" + std::to_string(i));
    ball.AddComponent<engine::Rigidbody>();
    ball.transform().SetPosition(onArm(i % 3));
    ball.AddComponent<engine::SphereCollider>().SetEnabled(false);
  }
  std::vector<Walker> walkers(60);
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    GameObject& ball = s.scene.CreateObject("Ball" + std::to_string(i));
    ball.AddComponent<engine::Rigidbody>();
    auto& sphere = ball.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.35f);
    sphere.SetEnabled(false);
    walkers[i].object = &ball;
    walkers[i].heard = &ball.AddComponent<Entered>();
  }
  s.Step();

  int mismatches = 0;
  std::size_t enters = 0;
  std::vector<Collider*> path;
  for (int step = 0; step < 360; ++step) {
    const int arm = step / 120;
    const bool changeArm = step % 120 == 0;
    for (Walker& w : walkers) {
      Collider& collider = ColliderOf(*w.object);
      if (changeArm) {
        collider.SetEnabled(true);
      } else if (uniform(0.0f, 1.0f) < 0.04f) {
        collider.SetEnabled(!collider.IsEnabled());
      }
      glm::vec3 p = w.object->transform().GetPosition();
      const bool rest = !changeArm && restChance > 0.0f && uniform(0.0f, 1.0f) < restChance;
      if (!rest) {
        if (changeArm) p = onArm(arm);
        p += glm::vec3(uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f));
        if (uniform(0.0f, 1.0f) < 0.03f) p[arm] += uniform(-6.0f, 6.0f);
        p = glm::clamp(p, glm::vec3(-1.0f), glm::vec3(kArm + 1.0f));
        w.object->transform().SetPosition(p);
      }

      w.expected.clear();
      if (collider.IsEnabled()) {
        s.world.OverlapCapsule(w.wasOn ? w.last : p, p, 0.35f, triggers, &path);
        for (Collider* c : path)
          if (std::find(w.touching.begin(), w.touching.end(), c) == w.touching.end()) w.expected.push_back(c);
        s.world.OverlapCapsule(p, p, 0.35f, triggers, &w.touching);
      } else {
        w.touching.clear();
      }
      std::sort(w.expected.begin(), w.expected.end());
      w.wasOn = collider.IsEnabled();
      w.last = p;
      w.heard->others.clear();
    }
    s.Step();
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      std::vector<Collider*>& heard = walkers[i].heard->others;
      std::sort(heard.begin(), heard.end());
      enters += heard.size();
      if (heard != walkers[i].expected && ++mismatches <= 5)
        ADD_FAILURE() << "step " << step << ", ball " << i << ": heard " << heard.size() << " enters, expected "
                      << walkers[i].expected.size();
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(enters, 300u) << "the crowd should meet its triggers often";
}

TEST(PhysicsBroadPhase, AgreesWithBruteForceOverARandomCrowd) { PlayCrowd(0.0f, 0); }

// Balls that rest between moves (the game's balls stand at every step after their
// frame's move) and a pool of switched-off balls before them.
TEST(PhysicsBroadPhase, AgreesWithBruteForceWhenBallsRestBetweenMoves) { PlayCrowd(0.5f, 20); }

}  // namespace
