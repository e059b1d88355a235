#include "engine/scene/Task.h"

#include "engine/base/Assert.h"
#include "engine/scene/TaskScheduler.h"

namespace engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle finished) const noexcept {
  const promise_type& promise = finished.promise();
  if (promise.resumesParent) return promise.continuation;
  return std::noop_coroutine();
}

// The child's first step runs here rather than through symmetric transfer, because a
// loop over children that end without waiting would otherwise nest one call per child
// wherever the compiler makes no tail call (debug and sanitiser builds).
bool TaskAwaiter::await_suspend(Task::Handle parent) const noexcept {
  Task::promise_type& child = child_.handle_.promise();
  child.scheduler = parent.promise().scheduler;
  child.slot = parent.promise().slot;
  child.continuation = parent;
  child_.handle_.resume();
  if (child_.handle_.done()) return false;
  child.resumesParent = true;
  return true;
}

void TaskAwaiter::await_resume() const {
  if (child_.handle_ && child_.handle_.promise().exception)
    std::rethrow_exception(child_.handle_.promise().exception);
}

void Wait::await_suspend(Task::Handle waiting) const {
  Task::promise_type& promise = waiting.promise();
  PINSPIRAL_ASSERT(promise.scheduler != nullptr, "a frame task waited before it was started");
  promise.scheduler->Suspend(promise.slot, waiting, *this);
}

Wait NextFrame() { return Wait(WaitKind::NextFrame); }
Wait WaitSeconds(float seconds) { return Wait(WaitKind::ScaledSeconds, seconds); }
Wait WaitRealSeconds(float seconds) { return Wait(WaitKind::RealSeconds, seconds); }
Wait EndOfFrame() { return Wait(WaitKind::EndOfFrame); }
Wait PhysicsStep() { return Wait(WaitKind::PhysicsStep); }
Wait WaitUntil(std::function<bool()> predicate) {
  return Wait(WaitKind::Until, 0.0, std::move(predicate));
}

}  // namespace engine
