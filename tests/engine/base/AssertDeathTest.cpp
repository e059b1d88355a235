// Every broken promise that PINSPIRAL_ASSERT guards stops the program with the file,
// the line and what was broken, in every build.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Task.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/scene/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Animator.h"
#include "engine/physics/PhysicsTestScene.h"

// The calls the asserts below guard are private: only the engine's own classes make
// them, and only when the promise holds.
namespace engine {
// Gives the tests a way to those private calls. Each function forwards one call unchanged, so the
// assert that fires is the engine's own.
struct AssertDeathAccess {
  static void Add(PhysicsWorld& world, Collider& collider) { world.Add(collider); }
  static void Remove(PhysicsWorld& world, Collider& collider) { world.Remove(collider); }
  static Task::Handle Release(Task& task) { return task.Release(); }
  static Wait EmptyWait() { return Wait(WaitKind::None); }
  static void RunStep(TaskScheduler& scheduler, std::uint32_t slot) { scheduler.RunStep(slot); }
};
}  // namespace engine

namespace {

using engine::AssertDeathAccess;

// Forked children re-run the test from the start, so threads the parent has (writers,
// timers) do not trouble them.
class AssertDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Builds the pattern the death message must match. The line number is left open, so edits to the
// engine file do not break the tests, and the text is read as a regular expression, so special
// characters in it would need escaping.
std::string Stop(const char* file, const char* what) {
  return std::string("internal error at .*") + file + ":[0-9]+: " + what;
}

TEST_F(AssertDeathTest, TimeReadWithNoSceneBound) {
  EXPECT_DEATH(engine::Time::DeltaTime(), Stop("Time.cpp", "time read with no scene bound to this thread"));
}

TEST_F(AssertDeathTest, FloatTweenOnNoValue) {
  engine::Scene scene;
  engine::TweenSystem& tweens = scene.AddService<engine::TweenSystem>();
  EXPECT_DEATH(tweens.FloatTo(nullptr, 1.0f, 1.0f), Stop("TweenSystem.cpp", "float tween started on no value"));
}

TEST_F(AssertDeathTest, TweensAdvancedFromATweenCallback) {
  engine::Scene scene;
  engine::TweenSystem& tweens = scene.AddService<engine::TweenSystem>();
  float value = 0.0f;
  // The tween lasts 0.1 s, so the 1 s advance below completes it and runs this callback while that
  // advance is still under way.
  tweens.FloatTo(&value, 1.0f, 0.1f).OnComplete([&tweens] { tweens.Advance(0.1f, 0.1f); });
  EXPECT_DEATH(tweens.Advance(1.0f, 1.0f), Stop("TweenSystem.cpp", "tweens advanced from inside a tween callback"));
}

TEST_F(AssertDeathTest, ColliderJoinsAWorldTwice) {
  physics_test::PhysicsScene s;
  engine::Collider* pin = s.Pin("Pin", {0.0f, 0.0f, 0.0f}).GetComponent<engine::Collider>();
  ASSERT_NE(pin, nullptr);
  s.Step();  // the collider joins the world as it starts
  // The step above already registered the collider, so this single call is the second time it
  // joins.
  EXPECT_DEATH(AssertDeathAccess::Add(s.world, *pin), Stop("PhysicsWorld.cpp", "a collider joins one world once"));
}

TEST_F(AssertDeathTest, ColliderLeavesAWorldItIsNotIn) {
  physics_test::PhysicsScene s;
  engine::Collider* pin = s.Pin("Pin", {0.0f, 0.0f, 0.0f}).GetComponent<engine::Collider>();
  ASSERT_NE(pin, nullptr);
  s.Step();  // the collider joins the world as it starts
  // The first removal is legal and the second one breaks the promise. Both happen in the child
  // process, so the parent's world keeps its collider and is torn down normally.
  EXPECT_DEATH(
      {
        AssertDeathAccess::Remove(s.world, *pin);
        AssertDeathAccess::Remove(s.world, *pin);
      },
      Stop("PhysicsWorld.cpp", "only a registered collider leaves its world"));
}

TEST_F(AssertDeathTest, TriggerCallbackRunsAPhysicsStep) {
  physics_test::PhysicsScene s;
  engine::GameObject& pin = s.Pin("Pin", {0.0f, 0.0f, 0.0f});
  // Only sets the trap. It springs when a ball enters the pin's trigger, which happens inside a
  // physics step and makes this call a nested one.
  pin.GetComponent<physics_test::EnterLog>()->onEnter = [&s](engine::Collider&) { s.world.PhysicsStep(); };
  s.Step();
  // The ball goes from x = -3 to the pin at the origin in three steps, so it has to enter the
  // trigger on the way.
  EXPECT_DEATH(s.Walk(s.Ball("Ball", {-3.0f, 0.0f, 0.0f}), {-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 3),
               Stop("PhysicsWorld.cpp", "a trigger callback ran a physics step"));
}

TEST_F(AssertDeathTest, PoseReplacesItselfWhileItRuns) {
  engine::Scene scene;
  engine::Animator& animator = scene.CreateObject("Hand").AddComponent<engine::Animator>();
  // The pose function registers a state under its own name, which would replace the function that
  // is being executed.
  animator.AddState("Idle", [](engine::Animator& self, float) { self.AddState("Idle"); });
  // Play and the ticks are both inside the statement, so it does not matter which of them first
  // runs the pose.
  EXPECT_DEATH(
      {
        animator.Play("Idle");
        for (int i = 0; i < 3; ++i) scene.Tick(1.0 / 60.0);
      },
      Stop("Animator.cpp", "a pose replaced itself while it ran"));
}

// Waits a frame first, so that the nested call is made while the scheduler is resuming tasks and
// not while the task is being started.
engine::Task ResumesItsOwnFrame(engine::TaskScheduler* scheduler) {
  co_await engine::NextFrame();
  scheduler->ResumeFrame();
}

engine::Task ResumesItsOwnPhysicsStep(engine::TaskScheduler* scheduler) {
  co_await engine::NextFrame();
  scheduler->ResumePhysicsStep();
}

// A fresh scheduler runs the task made for it through one frame.
void PlayOneFrame(engine::Task (*make)(engine::TaskScheduler*)) {
  engine::TaskScheduler scheduler;
  scheduler.Start(make(&scheduler));
  // The clock is set before the resume, so the tasks run with this frame's time.
  scheduler.SetClock(0.1, 0.1);
  scheduler.ResumeFrame();
}

TEST_F(AssertDeathTest, TaskResumesItsOwnScheduler) {
  // The physics resume point is refused from a frame task just as the frame one is, with the same
  // message: no resume point may be entered while the scheduler is running a task.
  EXPECT_DEATH(PlayOneFrame(ResumesItsOwnPhysicsStep),
               Stop("TaskScheduler.cpp", "a frame task called a resume point of its own scheduler"));
  EXPECT_DEATH(PlayOneFrame(ResumesItsOwnFrame),
               Stop("TaskScheduler.cpp", "a frame task called a resume point of its own scheduler"));
}

engine::Task WaitsOneFrame() { co_await engine::NextFrame(); }

TEST_F(AssertDeathTest, TaskWaitsBeforeItIsStarted) {
  // Taking the handle out of the task and resuming it by hand skips the scheduler. The body then
  // reaches its first co_await with nothing there to take the wait.
  EXPECT_DEATH(
      {
        engine::Task task = WaitsOneFrame();
        AssertDeathAccess::Release(task).resume();
      },
      Stop("Task.cpp", "a frame task waited before it was started"));
}

// NextFrame gives a real wait. This one has the kind None, which tells the scheduler nothing about
// when to resume.
engine::Task AwaitsAnEmptyWait() { co_await AssertDeathAccess::EmptyWait(); }

TEST_F(AssertDeathTest, TaskAwaitsAnEmptyWait) {
  // The lambda only fits the task to the signature PlayOneFrame expects and ignores the scheduler
  // it is given.
  EXPECT_DEATH(PlayOneFrame([](engine::TaskScheduler*) { return AwaitsAnEmptyWait(); }),
               Stop("TaskScheduler.cpp", "a frame task awaited an empty wait"));
}

// The only task of a fresh scheduler has the first slot.
engine::Task RunsItselfAgain(engine::TaskScheduler* scheduler) {
  co_await engine::NextFrame();
  // Slot 0 is this very task, so the scheduler is asked to resume a coroutine that is not
  // suspended, which C++ leaves undefined. The assert has to stop it before that resume happens.
  AssertDeathAccess::RunStep(*scheduler, 0);
}

TEST_F(AssertDeathTest, TaskResumedWhileItRuns) {
  EXPECT_DEATH(PlayOneFrame(RunsItselfAgain),
               Stop("TaskScheduler.cpp", "a frame task was resumed while it was running"));
}

}  // namespace
