#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Time.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Scene;

// Records every callback it receives into a shared log.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}
  void Awake() override { log_->push_back(id_ + ".Awake"); }
  void OnEnable() override { log_->push_back(id_ + ".OnEnable"); }
  void Start() override { log_->push_back(id_ + ".Start"); }
  void Update() override { log_->push_back(id_ + ".Update"); }
  void FixedUpdate() override { log_->push_back(id_ + ".FixedUpdate"); }
  void LateUpdate() override { log_->push_back(id_ + ".LateUpdate"); }
  void OnDisable() override { log_->push_back(id_ + ".OnDisable"); }
  void OnDestroy() override { log_->push_back(id_ + ".OnDestroy"); }
  void OnApplicationQuit() override { log_->push_back(id_ + ".Quit"); }

 private:
  std::vector<std::string>* log_;
  std::string id_;
};

TEST(SceneLifecycle, RunsCreationStartAndFrameCallbacksInExecutionOrder) {
  std::vector<std::string> log;
  {
    Scene scene;
    GameObject& hud = scene.CreateObject("Hud");
    hud.AddComponent<Recorder>(&log, "hud");
    GameObject& controller = scene.CreateObject("Controller");
    controller.AddComponent<Recorder>(&log, "game").executionOrder = -10;
    scene.FlushAwake();
    EXPECT_EQ(log, (std::vector<std::string>{"hud.Awake", "hud.OnEnable", "game.Awake", "game.OnEnable"}));
    log.clear();
    scene.Tick(0.02);  // exactly one physics step
    EXPECT_EQ(log, (std::vector<std::string>{"game.Start", "hud.Start", "game.FixedUpdate", "hud.FixedUpdate",
                                             "game.Update", "hud.Update", "game.LateUpdate", "hud.LateUpdate"}));
    log.clear();
    scene.Quit();
    EXPECT_EQ(log, (std::vector<std::string>{"hud.Quit", "game.Quit"}));
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"game.OnDestroy", "hud.OnDestroy"}));
}

TEST(SceneLifecycle, InactiveObjectsWaitForTheirStartAndChildrenFollowTheParent) {
  std::vector<std::string> log;
  Scene scene;
  GameObject& parent = scene.CreateObject("Parent");
  GameObject& child = scene.CreateObject("Child", &parent.transform());
  child.AddComponent<Recorder>(&log, "child");
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  scene.FlushAwake();
  scene.Tick(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"child.Awake"}));
  log.clear();
  parent.SetActive(true);
  scene.Tick(0.01);
    // The two 0.01 s frames add up to the first 0.02 s physics step.
  EXPECT_EQ(log, (std::vector<std::string>{"child.OnEnable", "child.Start", "child.FixedUpdate", "child.Update",
                                           "child.LateUpdate"}));
  log.clear();
  parent.SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"child.OnDisable"}));
}

// Starts a task that counts frames until its object is deactivated.
class Counter : public Component {
 public:
  int frames = 0;
  bool deactivateSelfAt3 = false;
  void Start() override { StartTask(Count()); }
  engine::Task Count() {
    for (;;) {
      ++frames;
      if (deactivateSelfAt3 && frames == 3) gameObject().SetActive(false);
      co_await engine::NextFrame();
    }
  }
};

TEST(SceneTasks, DeactivatingAnObjectStopsItsTasksForGood) {
  Scene scene;
  GameObject& object = scene.CreateObject("Counter");
  Counter& counter = object.AddComponent<Counter>();
  scene.FlushAwake();
  for (int i = 0; i < 3; ++i) scene.Tick(1.0 / 60.0);
  EXPECT_EQ(counter.frames, 3);  // first step inside Start, then one per frame
  object.SetActive(false);
  object.SetActive(true);
  for (int i = 0; i < 3; ++i) scene.Tick(1.0 / 60.0);
  EXPECT_EQ(counter.frames, 3);
  EXPECT_EQ(scene.Tasks().AliveCount(), 0u);
}

TEST(SceneTasks, ATaskMayDeactivateItsOwnObject) {
  Scene scene;
  GameObject& object = scene.CreateObject("Counter");
  Counter& counter = object.AddComponent<Counter>();
  counter.deactivateSelfAt3 = true;
  scene.FlushAwake();
  for (int i = 0; i < 6; ++i) scene.Tick(1.0 / 60.0);
  EXPECT_EQ(counter.frames, 3);
  EXPECT_FALSE(object.activeSelf());
  EXPECT_EQ(scene.Tasks().AliveCount(), 0u);
}

// Counts its physics steps and the scaled time it saw in them.
class StepCounter : public Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST(SceneTime, TimeScaleMultipliesPhysicsStepsAndScaledTimeButNotRealTime) {
  Scene scene;
  StepCounter& counter = scene.CreateObject("Steps").AddComponent<StepCounter>();
  scene.FlushAwake();
  for (int i = 0; i < 60; ++i) scene.Tick(1.0 / 60.0);
  EXPECT_EQ(counter.steps, 50);  // one second of 0.02 s steps (the last may fall to rounding)
  engine::Time::SetTimeScale(3.0f);
  counter.steps = 0;
  for (int i = 0; i < 60; ++i) scene.Tick(1.0 / 60.0);
  EXPECT_NEAR(counter.steps, 150, 1);
  EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 2.0, 1e-9);
  EXPECT_NEAR(engine::Time::TimeSinceStart(), 4.0, 1e-4);
  // A long stall is clamped to a third of a second of game time.
  scene.Tick(5.0);
  EXPECT_NEAR(engine::Time::DeltaTime(), 1.0f, 1e-5f);
  EXPECT_NEAR(engine::Time::UnscaledDeltaTime(), 5.0f, 1e-5f);
}

TEST(SceneLifecycle, ComponentsAddedDuringAFrameJoinAtTheNextFrame) {
  std::vector<std::string> log;
  Scene scene;
  struct Spawner : Component {
    std::vector<std::string>* log = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      scene().CreateObject("Late").AddComponent<Recorder>(log, "late");
    }
  };
  Spawner& spawner = scene.CreateObject("Spawner").AddComponent<Spawner>();
  spawner.log = &log;
  scene.Tick(0.01);
  EXPECT_TRUE(log.empty());
  scene.Tick(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.FixedUpdate",
                                           "late.Update", "late.LateUpdate"}));
}

// A pass reads each entry as it reaches it, across the words of its list: an Update that
// switches objects off and on is seen by the entries after it, in its own word and the
// next ones, and not by those it has passed.
TEST(SceneLifecycle, APassSeesObjectsSwitchedByEarlierCallbacksAcrossALongList) {
  constexpr int kCount = 200;
  std::vector<int> ran;
  struct PassCounter : Component {
    std::vector<int>* ran = nullptr;
    int index = 0;
    std::vector<std::pair<GameObject*, bool>> switches;  // done in its Update
    void Update() override {
      ran->push_back(index);
      for (auto [object, on] : switches) object->SetActive(on);
    }
  };
  Scene scene;
  std::vector<GameObject*> objects;
  std::vector<PassCounter*> counters;
  for (int i = 0; i < kCount; ++i) {
    GameObject& object = scene.CreateObject("C" + std::to_string(i));
    PassCounter& counter = object.AddComponent<PassCounter>();
    counter.ran = &ran;
    counter.index = i;
    objects.push_back(&object);
    counters.push_back(&counter);
  }
  // Off from the start, so they never started: one comes on and starts next frame.
  for (int i : {3, 64, 129, 130}) objects[static_cast<std::size_t>(i)]->SetActive(false);
  scene.Tick(0.01);
  ran.clear();
  // 10 switches off 11 (same word), 70 (the next word) and 5 (already passed); 100
  // switches on 129, which has not started, so it waits; 150 switches off 199, the last.
  counters[10]->switches = {{objects[11], false}, {objects[70], false}, {objects[5], false}};
  counters[100]->switches = {{objects[129], true}};
  counters[150]->switches = {{objects[199], false}};
  scene.Tick(0.01);
  std::vector<int> expected;
  for (int i = 0; i < kCount; ++i)
    if (i != 3 && i != 64 && i != 129 && i != 130 && i != 11 && i != 70 && i != 199) expected.push_back(i);
  EXPECT_EQ(ran, expected);
  ran.clear();
  for (PassCounter* counter : counters) counter->switches.clear();
  scene.Tick(0.01);
  expected.clear();
  for (int i = 0; i < kCount; ++i)
    if (i != 3 && i != 64 && i != 130 && i != 11 && i != 70 && i != 199 && i != 5) expected.push_back(i);
  EXPECT_EQ(ran, expected);
}

}  // namespace
