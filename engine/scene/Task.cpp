#include "engine/scene/Task.h"

#include "engine/base/Assert.h"
#include "engine/scene/TaskScheduler.h"

namespace engine {
namespace {

// Free lists of coroutine frames by size class. Frames of one task function all have
// the same size, so after the first few tasks every start reuses a block. Blocks are
// given back to the heap when the thread ends.
class FramePool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kClasses = 32;  // frames up to 2 KB are pooled

  ~FramePool() {
    for (Block*& head : free_) {
      while (head != nullptr) {
        Block* next = head->next;
        ::operator delete(static_cast<void*>(head));
        head = next;
      }
    }
  }

  void* Allocate(std::size_t size) {
    const std::size_t index = ClassOf(size);
    if (index >= kClasses) return ::operator new(size);
    if (Block* block = free_[index]) {
      free_[index] = block->next;
      return block;
    }
    return ::operator new((index + 1) * kGranule);
  }

  void Release(void* frame, std::size_t size) noexcept {
    const std::size_t index = ClassOf(size);
    if (index >= kClasses) {
      ::operator delete(frame);
      return;
    }
    Block* block = static_cast<Block*>(frame);
    block->next = free_[index];
    free_[index] = block;
  }

 private:
  struct Block {
    Block* next;
  };
  static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

  Block* free_[kClasses] = {};
};

FramePool& Pool() {
  thread_local FramePool pool;
  return pool;
}

}  // namespace

void* Task::promise_type::operator new(std::size_t size) { return Pool().Allocate(size); }
void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept { Pool().Release(frame, size); }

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
  Task::Handle handle = child_.handle_;  // a copy: older libraries resume only non-const handles
  handle.resume();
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
