#pragma once
// Runs frame tasks. The scene sets the clock at the start of each frame and calls the
// three resume points at their moments: after each physics step, once after the
// per-frame callbacks, and at the end of the frame.
//
// Cost: a waiting task costs nothing per frame until it is due. Timers sit in two heaps
// keyed by (due time, start id), each with an in-order queue beside it (TimerHeap),
// next-frame, end-of-frame and physics waits in lists
// consumed at their resume point; only WaitUntil conditions are polled every frame.
// The game keeps over a thousand timers alive (one network check started per frame,
// each waiting 20 real seconds), so nothing here scans all tasks.
//
// Re-entrancy: tasks may start and stop tasks (also their own) from inside a resume. A
// task is never destroyed while its frame is on the stack: stopping a running task marks
// it, and it is destroyed right after it next suspends or ends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/scene/Task.h"

namespace engine {

class TaskScheduler {
 public:
  TaskScheduler() = default;
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  // Destroys every remaining coroutine frame (their locals' destructors run).
  ~TaskScheduler();

  // Runs the task's first step now, inside this call. The owner (usually the component
  // that starts it) lets StopOwner end it later; null means no owner. The returned
  // handle may already be dead if the task ended or stopped in its first step.
  TaskHandle Start(Task task, const void* owner = nullptr);
  void Stop(TaskHandle handle);
  // False once the task ended, was stopped, or for the default handle.
  bool IsAlive(TaskHandle handle) const;
  // Stops every task started with this owner, for good (its object was deactivated).
  void StopOwner(const void* owner);

  // Scaled and real time since start; also begins a new frame, which is what keeps a
  // NextFrame asked for during a frame from resuming in that same frame.
  void SetClock(double scaledTime, double realTime);
  void ResumeFrame();
  void ResumePhysicsStep();
  void ResumeEndOfFrame();

  std::size_t AliveCount() const { return alive_; }
  std::uint64_t FrameCount() const { return frame_; }

 private:
  friend class Wait;
  // The assert death tests reach the guarded private calls through this.
  friend struct AssertDeathAccess;

  static constexpr std::uint32_t kNoOwnerIndex = 0xFFFFFFFFu;

  struct Record {
    Task::Handle root = {};  // null while the slot is free
    // The coroutine that suspended last: the root or a child it awaits.
    std::coroutine_handle<> leaf = {};
    const void* owner = nullptr;
    const std::function<bool()>* predicate = nullptr;
    std::uint64_t startId = 0;
    // Names the pending wait. Every suspension takes a fresh serial, so list and heap
    // entries of an earlier wait, of a stopped task or of a reused slot are stale.
    std::uint64_t serial = 0;
    std::uint64_t waitFrame = 0;
    std::uint32_t generation = 1;
    std::uint32_t ownerIndex = kNoOwnerIndex;  // position in owners_[owner]
    WaitKind wait = WaitKind::None;
    bool running = false;
    bool stopRequested = false;
  };

  struct Entry {
    std::uint64_t startId = 0;
    std::uint64_t serial = 0;
    std::uint32_t slot = 0;
    bool poll = false;  // a WaitUntil whose condition is still to be asked
  };

  struct TimerEntry {
    double due = 0.0;
    std::uint64_t startId = 0;
    std::uint64_t serial = 0;
    std::uint32_t slot = 0;
  };

  // Entries of stopped tasks stay in the heap until they reach the top; the heap is
  // compacted only when they outnumber the live ones. An entry due no earlier than the
  // last one queued goes to a plain queue beside the heap instead (from head on, in the
  // order of their due times), which costs no heap work: the network check started every
  // frame, each 20 real seconds, always does. A frame collects what is due from both and
  // runs it in start order, so where an entry waited changes nothing.
  struct TimerHeap {
    std::vector<TimerEntry> entries;
    std::vector<TimerEntry> ordered;
    std::size_t head = 0;
    std::size_t stale = 0;
    std::size_t Size() const { return entries.size() + (ordered.size() - head); }
  };

  void Suspend(std::uint32_t slot, std::coroutine_handle<> leaf, const Wait& wait);
  void RunStep(std::uint32_t slot);
  void Release(std::uint32_t slot);
  void Unindex(std::uint32_t slot);
  std::uint32_t AllocateSlot();
  bool IsPending(std::uint32_t slot, std::uint64_t serial) const;
  bool PollCondition(const Entry& entry);
  void CollectDueTimers(TimerHeap& heap, double now);
  // One timer entry off the front: due now (or next frame, for a wait asked for this
  // frame), or dropped as stale.
  void TakeDueTimer(TimerHeap& heap, const TimerEntry& top, bool pending);
  void ResumeList(std::vector<Entry>& list, std::vector<Entry>& scratch);
  void PushTimer(TimerHeap& heap, const TimerEntry& entry);
  void CompactIfStale(TimerHeap& heap);

  std::vector<Record> records_;
  std::vector<std::uint32_t> freeSlots_;
  std::unordered_map<const void*, std::vector<std::uint32_t>> owners_;

  std::vector<Entry> nextFrame_;
  std::vector<Entry> until_;
  std::vector<Entry> endOfFrame_;
  std::vector<Entry> physics_;
  TimerHeap scaledTimers_;
  TimerHeap realTimers_;

  // Reused every resume so a steady frame allocates nothing.
  std::vector<Entry> due_;
  std::vector<Entry> frameScratch_;
  std::vector<Entry> untilScratch_;
  std::vector<Entry> listScratch_;
  std::vector<TimerEntry> deferred_;

  double scaledTime_ = 0.0;
  double realTime_ = 0.0;
  std::uint64_t frame_ = 0;
  std::uint64_t nextStartId_ = 1;
  std::uint64_t nextSerial_ = 1;
  std::size_t alive_ = 0;
  bool resuming_ = false;
  bool shuttingDown_ = false;
};

}  // namespace engine
