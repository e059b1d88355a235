#include "engine/scene/TaskScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>

#include "engine/base/Assert.h"

namespace engine {
namespace {

// A task that throws is a bug in that task only: say so and let the frame go on.
void ReportEscapedException(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pinspiral: frame task stopped by an exception: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "pinspiral: frame task stopped by an unknown exception\n");
  }
}

bool EarlierStart(const auto& a, const auto& b) { return a.startId < b.startId; }

// std::push_heap keeps the greatest element on top; "later" makes it the earliest.
bool LaterTimer(const auto& a, const auto& b) {
  return a.due > b.due || (a.due == b.due && a.startId > b.startId);
}

// Below this many stale timer entries a heap is never rebuilt; popping them is cheaper.
constexpr std::size_t kCompactThreshold = 256;
// The timer queue's taken front is dropped from this many entries on.
constexpr std::size_t kQueueTrim = 1024;

}  // namespace

TaskScheduler::~TaskScheduler() {
  // Destructors of the tasks' locals may still call in; Start refuses from now on, so
  // records_ no longer grows while we walk it.
  shuttingDown_ = true;
  for (std::size_t slot = 0; slot < records_.size(); ++slot) {
    if (records_[slot].root && !records_[slot].running) Release(static_cast<std::uint32_t>(slot));
  }
}

TaskHandle TaskScheduler::Start(Task task, const void* owner) {
  Task::Handle root = task.Release();
  if (!root) return {};
  if (shuttingDown_) {
    root.destroy();
    return {};
  }
  const std::uint32_t slot = AllocateSlot();
  Record& record = records_[slot];
  record.root = root;
  record.leaf = root;
  record.owner = owner;
  record.startId = nextStartId_++;
  root.promise().scheduler = this;
  root.promise().slot = slot;
  if (owner != nullptr) {
    std::vector<std::uint32_t>& slots = owners_[owner];
    // A component usually runs a few tasks at once (a ball's money labels): room for
    // them up front, so starting one later does not grow the list.
    if (slots.capacity() == 0) slots.reserve(8);
    record.ownerIndex = static_cast<std::uint32_t>(slots.size());
    slots.push_back(slot);
  }
  ++alive_;
  const TaskHandle handle(slot, record.generation);
  RunStep(slot);
  return handle;
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (!IsAlive(handle)) return;
  Record& record = records_[handle.slot_];
  if (record.running) {
    // Its frame is on the stack: RunStep (or the condition poll) destroys it on return.
    record.stopRequested = true;
    Unindex(handle.slot_);
    --alive_;
    return;
  }
  Release(handle.slot_);
}

bool TaskScheduler::IsAlive(TaskHandle handle) const {
  if (!handle || handle.slot_ >= records_.size()) return false;
  const Record& record = records_[handle.slot_];
  return record.root && record.generation == handle.generation_ && !record.stopRequested;
}

void TaskScheduler::StopOwner(const void* owner) {
  if (owner == nullptr) return;
  // Stop unindexes before it destroys anything, so each pass shrinks the list even when
  // a destroyed task's locals start or stop tasks (which may rehash owners_).
  for (;;) {
    auto found = owners_.find(owner);
    if (found == owners_.end()) return;
    if (found->second.empty()) {
      owners_.erase(found);
      return;
    }
    const std::uint32_t slot = found->second.back();
    Stop(TaskHandle(slot, records_[slot].generation));
  }
}

void TaskScheduler::SetClock(double scaledTime, double realTime) {
  scaledTime_ = scaledTime;
  realTime_ = realTime;
  ++frame_;
}

void TaskScheduler::ResumeFrame() {
  PINSPIRAL_ASSERT(!resuming_, "a frame task called a resume point of its own scheduler");
  resuming_ = true;
  due_.clear();

  // Waits asked for in this frame (before this call) belong to the next one.
  frameScratch_.swap(nextFrame_);
  for (const Entry& entry : frameScratch_) {
    if (!IsPending(entry.slot, entry.serial)) continue;
    if (records_[entry.slot].waitFrame < frame_) {
      due_.push_back(entry);
    } else {
      nextFrame_.push_back(entry);
    }
  }
  frameScratch_.clear();

  CollectDueTimers(scaledTimers_, scaledTime_);
  CollectDueTimers(realTimers_, realTime_);

  // Conditions are asked in start order as the tasks before them run, so a condition
  // sees what earlier tasks did this frame.
  untilScratch_.swap(until_);
  for (Entry entry : untilScratch_) {
    if (!IsPending(entry.slot, entry.serial)) continue;
    if (records_[entry.slot].waitFrame < frame_) {
      entry.poll = true;
      due_.push_back(entry);
    } else {
      until_.push_back(entry);
    }
  }
  untilScratch_.clear();

  std::sort(due_.begin(), due_.end(), EarlierStart<Entry, Entry>);
  // Indexing, not iterators: nothing adds to due_ while it runs, but tasks started
  // meanwhile may grow records_.
  for (std::size_t i = 0; i < due_.size(); ++i) {
    const Entry entry = due_[i];
    if (!IsPending(entry.slot, entry.serial)) continue;
    if (entry.poll && !PollCondition(entry)) continue;
    RunStep(entry.slot);
  }
  due_.clear();
  resuming_ = false;
}

void TaskScheduler::ResumePhysicsStep() { ResumeList(physics_, listScratch_); }

void TaskScheduler::ResumeEndOfFrame() { ResumeList(endOfFrame_, listScratch_); }

void TaskScheduler::ResumeList(std::vector<Entry>& list, std::vector<Entry>& scratch) {
  PINSPIRAL_ASSERT(!resuming_, "a frame task called a resume point of its own scheduler");
  resuming_ = true;
  // A task that waits for this point again while it runs waits for the next one.
  scratch.swap(list);
  std::sort(scratch.begin(), scratch.end(), EarlierStart<Entry, Entry>);
  for (std::size_t i = 0; i < scratch.size(); ++i) {
    const Entry entry = scratch[i];
    if (IsPending(entry.slot, entry.serial)) RunStep(entry.slot);
  }
  scratch.clear();
  resuming_ = false;
}

void TaskScheduler::Suspend(std::uint32_t slot, std::coroutine_handle<> leaf, const Wait& wait) {
  Record& record = records_[slot];
  record.leaf = leaf;
  record.wait = wait.kind_;
  record.serial = nextSerial_++;
  record.waitFrame = frame_;
  record.predicate = nullptr;
  const Entry entry{record.startId, record.serial, slot, false};
  switch (wait.kind_) {
    case WaitKind::NextFrame:
      nextFrame_.push_back(entry);
      break;
    case WaitKind::ScaledSeconds:
      PushTimer(scaledTimers_,
                TimerEntry{scaledTime_ + wait.seconds_, record.startId, record.serial, slot});
      break;
    case WaitKind::RealSeconds:
      PushTimer(realTimers_,
                TimerEntry{realTime_ + wait.seconds_, record.startId, record.serial, slot});
      break;
    case WaitKind::EndOfFrame:
      endOfFrame_.push_back(entry);
      break;
    case WaitKind::PhysicsStep:
      physics_.push_back(entry);
      break;
    case WaitKind::Until:
      if (wait.predicate_) record.predicate = &wait.predicate_;
      until_.push_back(entry);
      break;
    case WaitKind::None:
      PINSPIRAL_ASSERT(false, "a frame task awaited an empty wait");
      break;
  }
}

void TaskScheduler::RunStep(std::uint32_t slot) {
  Record& record = records_[slot];
  PINSPIRAL_ASSERT(!record.running, "a frame task was resumed while it was running");
  record.running = true;
  record.wait = WaitKind::None;
  record.serial = 0;
  record.predicate = nullptr;
  std::coroutine_handle<> leaf = record.leaf;
  leaf.resume();

  // The step may have started tasks and moved records_.
  Record& after = records_[slot];
  after.running = false;
  if (after.root.done()) {
    if (after.root.promise().exception) ReportEscapedException(after.root.promise().exception);
    Release(slot);
  } else if (after.stopRequested) {
    Release(slot);
  }
}

bool TaskScheduler::PollCondition(const Entry& entry) {
  const std::function<bool()>* predicate = records_[entry.slot].predicate;
  if (predicate == nullptr) return true;
  // Marked running so a condition that stops its own task cannot destroy the frame that
  // holds the condition while it is being called.
  records_[entry.slot].running = true;
  bool holds = false;
  std::exception_ptr error = nullptr;
  try {
    holds = (*predicate)();
  } catch (...) {
    error = std::current_exception();
  }
  Record& record = records_[entry.slot];
  record.running = false;
  if (record.stopRequested) {
    Release(entry.slot);
    return false;
  }
  if (error) {
    ReportEscapedException(error);
    Release(entry.slot);
    return false;
  }
  if (!holds) until_.push_back(Entry{entry.startId, entry.serial, entry.slot, false});
  return holds;
}

void TaskScheduler::TakeDueTimer(TimerHeap& heap, const TimerEntry& top, bool pending) {
  if (!pending) {
    if (heap.stale > 0) --heap.stale;
  } else if (records_[top.slot].waitFrame < frame_) {
    due_.push_back(Entry{top.startId, top.serial, top.slot, false});
  } else {
    // Due already but asked for in this frame (a zero wait): the next frame takes it.
    deferred_.push_back(top);
  }
}

void TaskScheduler::CollectDueTimers(TimerHeap& heap, double now) {
  std::vector<TimerEntry>& entries = heap.entries;
  while (!entries.empty()) {
    const TimerEntry top = entries.front();
    const bool pending = IsPending(top.slot, top.serial);
    if (pending && top.due > now) break;
    std::pop_heap(entries.begin(), entries.end(), LaterTimer<TimerEntry, TimerEntry>);
    entries.pop_back();
    TakeDueTimer(heap, top, pending);
  }
  std::vector<TimerEntry>& ordered = heap.ordered;
  while (heap.head < ordered.size()) {
    const TimerEntry top = ordered[heap.head];
    const bool pending = IsPending(top.slot, top.serial);
    if (pending && top.due > now) break;
    ++heap.head;
    TakeDueTimer(heap, top, pending);
  }
  // The queue's taken front is dropped once it is most of it (no allocation: the
  // vector keeps its room).
  if (heap.head == ordered.size()) {
    ordered.clear();
    heap.head = 0;
  } else if (heap.head >= kQueueTrim && heap.head * 2 >= ordered.size()) {
    ordered.erase(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(heap.head));
    heap.head = 0;
  }
  for (const TimerEntry& entry : deferred_) {
    entries.push_back(entry);
    std::push_heap(entries.begin(), entries.end(), LaterTimer<TimerEntry, TimerEntry>);
  }
  deferred_.clear();
}

void TaskScheduler::PushTimer(TimerHeap& heap, const TimerEntry& entry) {
  const bool queueEmpty = heap.head == heap.ordered.size();
  if (!std::isnan(entry.due) && (queueEmpty || entry.due >= heap.ordered.back().due)) {
    heap.ordered.push_back(entry);
    return;
  }
  heap.entries.push_back(entry);
  std::push_heap(heap.entries.begin(), heap.entries.end(), LaterTimer<TimerEntry, TimerEntry>);
}

void TaskScheduler::CompactIfStale(TimerHeap& heap) {
  if (heap.stale < kCompactThreshold || heap.stale * 2 < heap.Size()) return;
  const auto stale = [this](const TimerEntry& entry) { return !IsPending(entry.slot, entry.serial); };
  std::erase_if(heap.entries, stale);
  std::make_heap(heap.entries.begin(), heap.entries.end(), LaterTimer<TimerEntry, TimerEntry>);
  heap.ordered.erase(heap.ordered.begin(), heap.ordered.begin() + static_cast<std::ptrdiff_t>(heap.head));
  heap.head = 0;
  std::erase_if(heap.ordered, stale);
  heap.stale = 0;
}

bool TaskScheduler::IsPending(std::uint32_t slot, std::uint64_t serial) const {
  const Record& record = records_[slot];
  return record.serial == serial && !record.stopRequested;
}

void TaskScheduler::Release(std::uint32_t slot) {
  Record& record = records_[slot];
  Task::Handle root = record.root;
  TimerHeap* staleHeap = nullptr;
  if (record.wait == WaitKind::ScaledSeconds) staleHeap = &scaledTimers_;
  if (record.wait == WaitKind::RealSeconds) staleHeap = &realTimers_;
  Unindex(slot);
  if (!record.stopRequested) --alive_;
  record.root = {};
  record.leaf = {};
  record.owner = nullptr;
  record.predicate = nullptr;
  record.serial = 0;
  record.wait = WaitKind::None;
  record.running = false;
  record.stopRequested = false;
  if (++record.generation == 0) record.generation = 1;
  freeSlots_.push_back(slot);
  if (staleHeap != nullptr) {
    ++staleHeap->stale;
    // Safe at any point where user code runs: only CollectDueTimers walks a heap, and it
    // calls none.
    if (!shuttingDown_) CompactIfStale(*staleHeap);
  }
  // Last, with no reference into records_ held: the locals' destructors may call in.
  root.destroy();
}

void TaskScheduler::Unindex(std::uint32_t slot) {
  Record& record = records_[slot];
  if (record.ownerIndex == kNoOwnerIndex) return;
  std::vector<std::uint32_t>& slots = owners_.find(record.owner)->second;
  const std::uint32_t moved = slots.back();
  slots[record.ownerIndex] = moved;
  records_[moved].ownerIndex = record.ownerIndex;
  slots.pop_back();
  record.ownerIndex = kNoOwnerIndex;
}

std::uint32_t TaskScheduler::AllocateSlot() {
  if (!freeSlots_.empty()) {
    const std::uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
  }
  records_.emplace_back();
  return static_cast<std::uint32_t>(records_.size() - 1);
}

}  // namespace engine
