#pragma once
// Frame tasks: C++20 coroutines that a TaskScheduler resumes at fixed moments of the
// frame. A task is written as a function returning engine::Task:
//
//   engine::Task CourtnQueueBall() {
//     while (!AtBottom()) co_await engine::NextFrame();
//     co_await engine::WaitSeconds(0.5f);
//   }
//
// A Task does nothing until it is handed to TaskScheduler::Start, which runs its first
// step at once. A task may co_await another Task: the child runs inside the parent, its
// waits are the parent's, and the parent continues when it ends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class TaskScheduler;
class TaskAwaiter;
struct AssertDeathAccess;

// Names one started task: the scheduler slot it lives in and that slot's generation, so
// a handle kept after its task ended never reaches a later task that reuses the slot.
class TaskHandle {
 public:
  TaskHandle() = default;

  // False for the default handle, which names no task.
  explicit operator bool() const { return generation_ != 0; }
  friend bool operator==(const TaskHandle&, const TaskHandle&) = default;

 private:
  friend class TaskScheduler;
  TaskHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}

  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // A child that ended after waiting resumes its parent by symmetric transfer; one that
  // ended without waiting, and a top-level task, return to whoever resumed them.
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) const noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
    // Suspended at birth: the scheduler decides when the first step runs.
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    // Frames come from a recycling pool: the game starts a task at every pin touch, and
    // a steady frame must not touch the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    // Set by Start for the top-level task and copied into each awaited child, so every
    // wait inside the chain files itself under the one scheduler record.
    TaskScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::coroutine_handle<> continuation = {};
    // Set once the parent has really suspended on this child (the child waited).
    bool resumesParent = false;
    std::exception_ptr exception = nullptr;
  };

  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() { Destroy(); }

  // True while this object still owns a coroutine (not yet started, awaited or moved).
  bool Valid() const { return static_cast<bool>(handle_); }

  // Runs this task as a child of the awaiting task: `co_await CourtMergeBall();`.
  TaskAwaiter operator co_await() && noexcept;

 private:
  friend class TaskScheduler;
  friend class TaskAwaiter;
  // The assert death tests reach the guarded private calls through this.
  friend struct AssertDeathAccess;

  explicit Task(Handle handle) : handle_(handle) {}
  Handle Release() { return std::exchange(handle_, {}); }
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_ = {};
};

// Holds the child for the length of the co_await, so destroying a parent stopped while
// it waits inside the child destroys the child (and its locals) too.
class TaskAwaiter {
 public:
  explicit TaskAwaiter(Task child) noexcept : child_(std::move(child)) {}

  bool await_ready() const noexcept { return !child_.handle_ || child_.handle_.done(); }
  // Runs the child's first step; false (the parent goes on at once) if it ended in it.
  bool await_suspend(Task::Handle parent) const noexcept;
  // An exception that escaped the child continues in the parent.
  void await_resume() const;

 private:
  Task child_;
};

inline TaskAwaiter Task::operator co_await() && noexcept { return TaskAwaiter(std::move(*this)); }

enum class WaitKind : std::uint8_t {
  None,
  NextFrame,
  ScaledSeconds,
  RealSeconds,
  EndOfFrame,
  PhysicsStep,
  Until,
};

// What a task waits for; made by the functions below and only meaningful inside a Task.
class Wait {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle waiting) const;
  void await_resume() const noexcept {}

 private:
  friend class TaskScheduler;
  friend Wait NextFrame();
  friend Wait WaitSeconds(float seconds);
  friend Wait WaitRealSeconds(float seconds);
  friend Wait EndOfFrame();
  friend Wait PhysicsStep();
  friend Wait WaitUntil(std::function<bool()> predicate);
  // The assert death tests reach the guarded private calls through this.
  friend struct AssertDeathAccess;

  explicit Wait(WaitKind kind, double seconds = 0.0, std::function<bool()> predicate = {})
      : kind_(kind), seconds_(seconds), predicate_(std::move(predicate)) {}

  WaitKind kind_ = WaitKind::None;
  double seconds_ = 0.0;
  // Lives in the waiting coroutine's frame for as long as the wait lasts; the scheduler
  // polls it there.
  std::function<bool()> predicate_ = {};
};

// Resumes in the next frame's task moment, never in the frame it was asked in.
[[nodiscard]] Wait NextFrame();
// Resumes in the first frame whose scaled time since start is at least now + seconds,
// and never before the next frame (so WaitSeconds(0.0f) is one frame).
[[nodiscard]] Wait WaitSeconds(float seconds);
// As WaitSeconds, on real time, which the time scale does not touch.
[[nodiscard]] Wait WaitRealSeconds(float seconds);
// Resumes at the end of the current frame, after rendering.
[[nodiscard]] Wait EndOfFrame();
// Resumes after the next physics step's collision pass.
[[nodiscard]] Wait PhysicsStep();
// Polled once per frame, in start order among the tasks due that frame, from the next
// frame on; resumes in the first frame in which it returns true. An empty predicate
// holds at once.
[[nodiscard]] Wait WaitUntil(std::function<bool()> predicate);

}  // namespace engine
