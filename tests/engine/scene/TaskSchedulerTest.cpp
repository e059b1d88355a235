#include "engine/scene/TaskScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;
using ::testing::HasSubstr;

// Counts its destructions, to show when a stopped task's locals are gone.
class Guard {
 public:
  explicit Guard(int* destroyed) : destroyed_(destroyed) {}
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() { ++*destroyed_; }

 private:
  int* destroyed_ = nullptr;
};

Task LogsAfter(Log* log, std::string name, Wait wait) {
  co_await wait;
  log->push_back(name);
}

Task GuardedLogsAfter(Log* log, int* destroyed, std::string name, Wait wait) {
  const Guard guard(destroyed);
  co_await wait;
  log->push_back(name);
}

// Logs name + step index once per frame, then "name end".
Task Steps(Log* log, std::string name, int steps) {
  for (int i = 0; i < steps; ++i) {
    log->push_back(name + std::to_string(i));
    co_await NextFrame();
  }
  log->push_back(name + " end");
}

Task RecordsFrame(int* resumedAt, const int* frame, Wait wait) {
  co_await wait;
  *resumedAt = *frame;
}

Task CountsFrames(int* count) {
  for (;;) {
    ++*count;
    co_await NextFrame();
  }
}

Task CountsPhysicsSteps(int* count) {
  for (;;) {
    ++*count;
    co_await PhysicsStep();
  }
}

class TaskSchedulerTest : public ::testing::Test {
 protected:
  // Steps of 1/64 s are exact in binary, so the frame a timer falls due in is exact too.
  static constexpr double kDt = 1.0 / 64.0;

  void BeginFrame(double realDt = kDt, double timeScale = 1.0) {
    ++frame;
    real += realDt;
    scaled += realDt * timeScale;
    tasks.SetClock(scaled, real);
  }

  // One frame the way the scene runs it, without physics steps.
  void Frame(double realDt = kDt, double timeScale = 1.0) {
    BeginFrame(realDt, timeScale);
    tasks.ResumeFrame();
    tasks.ResumeEndOfFrame();
  }

  Log log;
  int destroyed = 0;
  int frame = 0;
  double scaled = 0.0;
  double real = 0.0;
  // Last, so it is destroyed first: remaining tasks still find the log and counters.
  TaskScheduler tasks;
};

TEST_F(TaskSchedulerTest, FirstStepRunsInsideStart) {
  const TaskHandle waiting = tasks.Start(Steps(&log, "a", 1));
  EXPECT_EQ(log, Log{"a0"});
  EXPECT_TRUE(tasks.IsAlive(waiting));

  const TaskHandle done = tasks.Start(Steps(&log, "b", 0));
  EXPECT_EQ(log, (Log{"a0", "b end"}));
  EXPECT_TRUE(done);
  EXPECT_FALSE(tasks.IsAlive(done));
  EXPECT_EQ(tasks.AliveCount(), 1u);

  Frame();
  EXPECT_EQ(log, (Log{"a0", "b end", "a end"}));
  EXPECT_FALSE(tasks.IsAlive(waiting));
  EXPECT_EQ(tasks.AliveCount(), 0u);
}

TEST_F(TaskSchedulerTest, WaitsAskedForDuringAFrameResumeInTheNextFrame) {
  BeginFrame(kDt, 0.0);  // paused: scaled time stands still
  // Started from a per-frame callback, before this frame's task moment.
  tasks.Start(LogsAfter(&log, "next", NextFrame()));
  tasks.Start(LogsAfter(&log, "zero", WaitSeconds(0.0f)));
  tasks.Start(LogsAfter(&log, "real zero", WaitRealSeconds(0.0f)));
  tasks.Start(LogsAfter(&log, "until", WaitUntil([] { return true; })));
  tasks.ResumeFrame();
  tasks.ResumeEndOfFrame();
  EXPECT_TRUE(log.empty());

  Frame(kDt, 0.0);
  EXPECT_EQ(log, (Log{"next", "zero", "real zero", "until"}));
}

TEST_F(TaskSchedulerTest, ALoopingTaskResumesOncePerFrame) {
  int count = 0;
  tasks.Start(CountsFrames(&count));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(count, 6);
}

TEST_F(TaskSchedulerTest, DueTasksResumeInStartOrderWhateverTheyWaitFor) {
  tasks.Start(LogsAfter(&log, "0 real", WaitRealSeconds(0.75f)));
  tasks.Start(LogsAfter(&log, "1 next", NextFrame()));
  tasks.Start(LogsAfter(&log, "2 scaled", WaitSeconds(0.5f)));
  tasks.Start(LogsAfter(&log, "3 until", WaitUntil([] { return true; })));
  tasks.Start(LogsAfter(&log, "4 real", WaitRealSeconds(0.25f)));
  tasks.Start(LogsAfter(&log, "5 scaled", WaitSeconds(0.125f)));
  tasks.Start(LogsAfter(&log, "6 next", NextFrame()));
  Frame(1.0);
  EXPECT_EQ(log, (Log{"0 real", "1 next", "2 scaled", "3 until", "4 real", "5 scaled", "6 next"}));
}

TEST_F(TaskSchedulerTest, ScaledTimersFollowTheTimeScaleAndRealTimersDoNot) {
  Frame(0.25);
  Frame(0.25);  // scaled 0.5, real 0.5: both waits count from here
  int scaledAt = 0;
  int realAt = 0;
  tasks.Start(RecordsFrame(&scaledAt, &frame, WaitSeconds(2.0f)));
  tasks.Start(RecordsFrame(&realAt, &frame, WaitRealSeconds(2.0f)));
  Frame(0.25);
  Frame(0.25);                                   // scaled 1.0, real 1.0
  for (int i = 0; i < 2; ++i) Frame(0.25, 0.0);  // paused: scaled stays 1.0
  for (int i = 0; i < 4; ++i) Frame(0.25, 3.0);  // scaled 1.75, 2.5, 3.25, 4.0
  EXPECT_EQ(scaledAt, 8);
  EXPECT_EQ(realAt, 10);  // real reaches 2.5 exactly there, which counts as due

  scaledAt = 0;
  tasks.Start(RecordsFrame(&scaledAt, &frame, WaitSeconds(0.75f)));  // due at scaled 4.75
  Frame(0.25);
  Frame(0.25);
  EXPECT_EQ(scaledAt, 0);
  Frame(0.25);
  EXPECT_EQ(scaledAt, 13);
}

TEST_F(TaskSchedulerTest, ConditionIsPolledOncePerFrameUntilItHolds) {
  bool open = true;
  int polls = 0;
  tasks.Start(LogsAfter(&log, "opened", WaitUntil([&] {
                          ++polls;
                          return open;
                        })));
  EXPECT_EQ(polls, 0);  // not asked inside Start, even though it holds already
  open = false;
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(polls, 3);
  EXPECT_TRUE(log.empty());
  open = true;
  Frame();
  Frame();
  EXPECT_EQ(log, Log{"opened"});
  EXPECT_EQ(polls, 4);
}

Task SetsFlagNextFrame(bool* flag) {
  co_await NextFrame();
  *flag = true;
}

TEST_F(TaskSchedulerTest, ConditionSeesWhatEarlierTasksDidInTheSameFrame) {
  bool flag = false;
  tasks.Start(SetsFlagNextFrame(&flag));
  tasks.Start(LogsAfter(&log, "saw flag", WaitUntil([&] { return flag; })));
  Frame();
  EXPECT_EQ(log, Log{"saw flag"});
}

Task NextFrameThenEndOfFrame(Log* log) {
  co_await NextFrame();
  log->push_back("frame");
  co_await EndOfFrame();
  log->push_back("end");
  co_await EndOfFrame();
  log->push_back("end again");
}

TEST_F(TaskSchedulerTest, EndOfFrameAndPhysicsStepResumeAtTheirOwnMoments) {
  tasks.Start(LogsAfter(&log, "end", EndOfFrame()));
  tasks.Start(LogsAfter(&log, "physics", PhysicsStep()));
  BeginFrame();
  tasks.ResumePhysicsStep();
  EXPECT_EQ(log, Log{"physics"});
  tasks.ResumeFrame();
  EXPECT_EQ(log, Log{"physics"});
  tasks.ResumeEndOfFrame();
  EXPECT_EQ(log, (Log{"physics", "end"}));

  // A wait for the end of the frame from the task moment is met in that same frame.
  log.clear();
  tasks.Start(NextFrameThenEndOfFrame(&log));
  Frame();
  EXPECT_EQ(log, (Log{"frame", "end"}));
  Frame();
  EXPECT_EQ(log, (Log{"frame", "end", "end again"}));

  // Each physics step resumes a task once, however many steps a frame has.
  int steps = 0;
  tasks.Start(CountsPhysicsSteps(&steps));
  BeginFrame();
  for (int i = 0; i < 3; ++i) tasks.ResumePhysicsStep();
  tasks.ResumeFrame();
  tasks.ResumeEndOfFrame();
  EXPECT_EQ(steps, 4);
}

TEST_F(TaskSchedulerTest, StopOwnerDestroysThatOwnersTasksWhateverTheyWaitFor) {
  const int ownerA = 0;
  const int ownerB = 0;
  const Wait waits[] = {NextFrame(),  WaitSeconds(1.0f), WaitRealSeconds(1.0f),
                        EndOfFrame(), PhysicsStep(),     WaitUntil([] { return true; })};
  std::vector<TaskHandle> handlesA;
  for (const Wait& wait : waits)
    handlesA.push_back(tasks.Start(GuardedLogsAfter(&log, &destroyed, "a", wait), &ownerA));
  const TaskHandle b = tasks.Start(GuardedLogsAfter(&log, &destroyed, "b", NextFrame()), &ownerB);

  tasks.StopOwner(&ownerA);
  EXPECT_EQ(destroyed, 6);
  for (const TaskHandle handle : handlesA) EXPECT_FALSE(tasks.IsAlive(handle));
  EXPECT_TRUE(tasks.IsAlive(b));
  EXPECT_EQ(tasks.AliveCount(), 1u);
  for (int i = 0; i < 200; ++i) {
    BeginFrame();
    tasks.ResumePhysicsStep();
    tasks.ResumeFrame();
    tasks.ResumeEndOfFrame();
  }
  EXPECT_EQ(log, Log{"b"});

  // Deactivation is not final for the object: it may start tasks again later.
  tasks.Start(LogsAfter(&log, "a again", NextFrame()), &ownerA);
  Frame();
  EXPECT_EQ(log, (Log{"b", "a again"}));
}

Task GuardedChild(int* destroyed) {
  const Guard guard(destroyed);
  co_await NextFrame();
}

Task GuardedParent(int* destroyed) {
  const Guard guard(destroyed);
  co_await GuardedChild(destroyed);
}

TEST_F(TaskSchedulerTest, StopDestroysAWaitingTaskAtOnceAndForGood) {
  const TaskHandle stopped = tasks.Start(GuardedLogsAfter(&log, &destroyed, "x", NextFrame()));
  tasks.Stop(stopped);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(tasks.IsAlive(stopped));

  // The freed slot goes to the next task; neither the old handle nor the old task's
  // next-frame wait may reach it.
  const TaskHandle next = tasks.Start(LogsAfter(&log, "next", WaitSeconds(0.5f)));
  tasks.Stop(stopped);
  EXPECT_TRUE(tasks.IsAlive(next));
  Frame();
  EXPECT_TRUE(log.empty());
  Frame(0.5);
  EXPECT_EQ(log, Log{"next"});

  // Stopped while waiting inside a child: the child's locals go too.
  tasks.Stop(tasks.Start(GuardedParent(&destroyed)));
  EXPECT_EQ(destroyed, 3);
  tasks.Stop(TaskHandle());
}

TEST_F(TaskSchedulerTest, DestroyingTheSchedulerDestroysEveryWaitingTask) {
  {
    TaskScheduler local;
    local.Start(GuardedLogsAfter(&log, &destroyed, "x", WaitRealSeconds(100.0f)));
    local.Start(GuardedParent(&destroyed));
  }
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(log.empty());
}

Task StopsTask(TaskScheduler* tasks, const TaskHandle* victim) {
  co_await NextFrame();
  tasks->Stop(*victim);
}

TEST_F(TaskSchedulerTest, ATaskStoppedEarlierInTheSameFrameDoesNotResume) {
  TaskHandle victim;
  tasks.Start(StopsTask(&tasks, &victim));
  victim = tasks.Start(GuardedLogsAfter(&log, &destroyed, "victim", NextFrame()));
  Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(tasks.AliveCount(), 0u);
}

Task StartsTasks(TaskScheduler* tasks, Log* log, int count) {
  co_await NextFrame();
  log->push_back("spawner before");
  for (int i = 0; i < count; ++i) {
    // Built in steps: GCC 12 warns falsely about `"c" + std::to_string(i)` here.
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'c');
    name += '/';
    tasks->Start(Steps(log, name, 1));
  }
  log->push_back("spawner after");
}

TEST_F(TaskSchedulerTest, ATaskStartedByARunningTaskRunsItsFirstStepAtOnce) {
  // Enough children to move the scheduler's storage while the frame iterates.
  tasks.Start(StartsTasks(&tasks, &log, 100));
  Frame();
  ASSERT_EQ(log.size(), 102u);
  EXPECT_EQ(log[0], "spawner before");
  EXPECT_EQ(log[1], "c0/0");
  EXPECT_EQ(log[100], "c99/0");
  EXPECT_EQ(log[101], "spawner after");
  EXPECT_EQ(tasks.AliveCount(), 100u);

  log.clear();
  Frame();
  ASSERT_EQ(log.size(), 100u);
  EXPECT_EQ(log.front(), "c0/ end");
  EXPECT_EQ(log.back(), "c99/ end");
}

// Like a component whose task deactivates its own object.
Task StopsItsOwnOwner(TaskScheduler* tasks, const void* owner, Log* log, int* destroyed,
                      bool waitFirst) {
  const Guard guard(destroyed);
  if (waitFirst) co_await NextFrame();
  tasks->StopOwner(owner);
  // The step still runs to its next wait; the frame goes only after that.
  log->push_back("after stop, destroyed " + std::to_string(*destroyed));
  co_await NextFrame();
  log->push_back("never");
}

TEST_F(TaskSchedulerTest, ATaskThatStopsItsOwnOwnerEndsAtItsNextWait) {
  const int owner = 0;
  const TaskHandle self =
      tasks.Start(StopsItsOwnOwner(&tasks, &owner, &log, &destroyed, true), &owner);
  tasks.Start(GuardedLogsAfter(&log, &destroyed, "sibling", NextFrame()), &owner);
  Frame();
  EXPECT_EQ(log, Log{"after stop, destroyed 1"});  // the sibling went at once
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(tasks.IsAlive(self));
  EXPECT_EQ(tasks.AliveCount(), 0u);
  Frame();
  EXPECT_EQ(log.size(), 1u);

  // The same inside its first step, while Start is still on the stack.
  log.clear();
  const TaskHandle early =
      tasks.Start(StopsItsOwnOwner(&tasks, &owner, &log, &destroyed, false), &owner);
  EXPECT_EQ(log, Log{"after stop, destroyed 2"});
  EXPECT_EQ(destroyed, 3);
  EXPECT_FALSE(tasks.IsAlive(early));
}

Task Child(Log* log, bool waits) {
  log->push_back("child start");
  if (waits) co_await NextFrame();
  log->push_back("child end");
}

Task Parent(Log* log) {
  log->push_back("parent start");
  co_await Child(log, true);
  log->push_back("parent resumed");
  co_await Child(log, false);
  co_await NextFrame();
  log->push_back("parent end");
}

TEST_F(TaskSchedulerTest, AnAwaitedChildRunsInsideTheParentWithTheParentsWaits) {
  const TaskHandle parent = tasks.Start(Parent(&log));
  EXPECT_EQ(log, (Log{"parent start", "child start"}));
  EXPECT_EQ(tasks.AliveCount(), 1u);
  Frame();
  EXPECT_EQ(log, (Log{"parent start", "child start", "child end", "parent resumed", "child start",
                      "child end"}));
  Frame();
  EXPECT_EQ(log.back(), "parent end");
  EXPECT_FALSE(tasks.IsAlive(parent));
}

Task Instant(int* count) {
  ++*count;
  co_return;
}

Task AwaitsManyInstantChildren(int* count, int children) {
  for (int i = 0; i < children; ++i) co_await Instant(count);
}

TEST_F(TaskSchedulerTest, ChildrenThatEndAtOnceDoNotGrowTheStack) {
  int count = 0;
  tasks.Start(AwaitsManyInstantChildren(&count, 200'000));
  EXPECT_EQ(count, 200'000);
  EXPECT_EQ(tasks.AliveCount(), 0u);
}

Task Throws(bool waitFirst) {
  if (waitFirst) co_await NextFrame();
  throw std::runtime_error("thrown in a task");
}

Task CatchesChild(Log* log) {
  try {
    co_await Throws(true);
  } catch (const std::runtime_error& error) {
    log->push_back(std::string("caught ") + error.what());
  }
}

TEST_F(TaskSchedulerTest, AChildsExceptionReachesItsParent) {
  tasks.Start(CatchesChild(&log));
  Frame();
  EXPECT_EQ(log, Log{"caught thrown in a task"});
}

TEST_F(TaskSchedulerTest, AnEscapedExceptionIsReportedAndStopsOnlyThatTask) {
  ::testing::internal::CaptureStderr();
  const TaskHandle inStart = tasks.Start(Throws(false));
  const TaskHandle later = tasks.Start(Throws(true));
  const TaskHandle inCondition = tasks.Start(LogsAfter(&log, "never", WaitUntil([]() -> bool {
                                                         throw std::runtime_error("bad condition");
                                                       })));
  tasks.Start(Steps(&log, "healthy", 2));
  Frame();
  Frame();
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(reported, HasSubstr("thrown in a task"));
  EXPECT_THAT(reported, HasSubstr("bad condition"));
  EXPECT_FALSE(tasks.IsAlive(inStart));
  EXPECT_FALSE(tasks.IsAlive(later));
  EXPECT_FALSE(tasks.IsAlive(inCondition));
  EXPECT_EQ(log, (Log{"healthy0", "healthy1", "healthy end"}));
}

Task RecordsIndex(std::vector<int>* order, int index, Wait wait) {
  co_await wait;
  order->push_back(index);
}

TEST_F(TaskSchedulerTest, TwelveHundredRealTimersResumeOnTheirDueFrameInStartOrder) {
  std::vector<int> order;
  // Alternate with scaled timers due at the same moment, so both heaps tie.
  for (int i = 0; i < 1200; ++i) {
    tasks.Start(RecordsIndex(&order, i, i % 3 == 0 ? WaitSeconds(20.0f) : WaitRealSeconds(20.0f)));
  }
  for (int i = 0; i < 1279; ++i) Frame();  // 20 s is 1280 frames of 1/64 s
  EXPECT_TRUE(order.empty());
  Frame();
  ASSERT_EQ(order.size(), 1200u);
  for (int i = 0; i < 1200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(tasks.AliveCount(), 0u);
}

Task CheckConnection(std::vector<int>* checkedAt, const int* frame) {
  co_await EndOfFrame();
  checkedAt->push_back(*frame);
}

Task CheckWhenPlaying(TaskScheduler* tasks, std::vector<int>* checkedAt, const int* frame) {
  co_await WaitRealSeconds(20.0f);
  tasks->Start(CheckConnection(checkedAt, frame));
}

TEST_F(TaskSchedulerTest, OneCheckStartedPerFrameIsCheckedTwentySecondsLaterAtTheEndOfTheFrame) {
  std::vector<int> checkedAt;
  constexpr int kFrames = 2000;
  for (int i = 0; i < kFrames; ++i) {
    BeginFrame(kDt);
    tasks.ResumeFrame();
    tasks.Start(CheckWhenPlaying(&tasks, &checkedAt, &frame));  // after all per-frame work
    tasks.ResumeEndOfFrame();
  }
  ASSERT_EQ(checkedAt.size(), static_cast<std::size_t>(kFrames - 1280));
  for (std::size_t i = 0; i < checkedAt.size(); ++i)
    EXPECT_EQ(checkedAt[i], static_cast<int>(i) + 1 + 1280);
  EXPECT_EQ(tasks.AliveCount(), 1280u);
}

// Waits that fall due in the order they were asked for, and waits shorter than the one
// before, mixed, with many of them stopped on the way (enough for the stopped ones to
// be cleared out): each live one resumes in the frame it falls due, in start order.
TEST_F(TaskSchedulerTest, MixedTimersResumeOnTheirDueFrameInStartOrderWhateverWasStopped) {
  struct Resumed {
    int frame;
    int index;
    bool operator==(const Resumed&) const = default;
  };
  std::vector<Resumed> resumed;
  std::vector<Resumed> expected;
  constexpr int kStartFrames = 60;
  constexpr int kPerFrame = 25;
  int index = 0;
  for (int f = 0; f < kStartFrames; ++f) {
    BeginFrame();
    tasks.ResumeFrame();
    for (int k = 0; k < kPerFrame; ++k, ++index) {
      // Quarter seconds of 1/64 s frames: 16 frames each, from 1 to 13 quarters.
      const int quarters = 1 + (index * 7) % 13;
      const bool onRealClock = index % 4 != 1;
      const Wait wait = onRealClock ? WaitRealSeconds(0.25f * static_cast<float>(quarters))
                             : WaitSeconds(0.25f * static_cast<float>(quarters));
      const TaskHandle handle = tasks.Start([](std::vector<Resumed>* out, int i, const int* at, Wait w) -> Task {
        co_await w;
        out->push_back({*at, i});
      }(&resumed, index, &frame, wait));
      if (index % 3 == 2) {
        tasks.Stop(handle);
      } else {
        expected.push_back({frame + 16 * quarters, index});
      }
    }
    tasks.ResumeEndOfFrame();
  }
  for (int f = 0; f < 16 * 13 + 2; ++f) Frame();
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Resumed& a, const Resumed& b) { return a.frame < b.frame; });
  EXPECT_EQ(resumed, expected);
  EXPECT_EQ(tasks.AliveCount(), 0u);
}

}  // namespace
}  // namespace engine
