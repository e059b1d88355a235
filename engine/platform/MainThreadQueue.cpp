#include "engine/platform/MainThreadQueue.h"

#include <algorithm>
#include <utility>

namespace engine {

// Room for a burst of answers, so the usual traffic never grows the buffers mid-play.
MainThreadQueue::Channel::Channel() {
  pending_.reserve(64);
  running_.reserve(64);
}

void MainThreadQueue::Channel::Post(std::function<void()> work, const void* owner) {
  if (!work) return;
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  pending_.push_back(Item{owner, std::move(work)});
}

void MainThreadQueue::Channel::Cancel(const void* owner) {
  const std::lock_guard lock(mutex_);
  std::erase_if(pending_, [owner](const Item& item) { return item.owner == owner; });
}

std::size_t MainThreadQueue::Channel::Drain() {
  if (draining_) return 0;
  {
    const std::lock_guard lock(mutex_);
    if (pending_.empty()) return 0;
    std::swap(pending_, running_);
  }
  // Run outside the lock: the work may post again (it then waits for the next drain).
  draining_ = true;
  const std::size_t count = running_.size();
  for (Item& item : running_) item.work();
  running_.clear();
  draining_ = false;
  return count;
}

void MainThreadQueue::Channel::Close() {
  std::vector<Item> dropped;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
}

std::size_t MainThreadQueue::Channel::Pending() const {
  const std::lock_guard lock(mutex_);
  return pending_.size();
}

MainThreadQueue::MainThreadQueue() : channel_(std::make_shared<Channel>()) {}

MainThreadQueue::~MainThreadQueue() { channel_->Close(); }

}  // namespace engine
