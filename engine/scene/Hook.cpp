#include "engine/scene/Hook.h"

#include <atomic>
#include <utility>

namespace engine {
namespace {

// Ids are unique across all hooks, so a handle given to the wrong hook removes nothing.
std::atomic<std::uint64_t> nextHookId{1};

}  // namespace

HookHandle Hook::Add(std::function<void()> callback) { return Add(nullptr, std::move(callback)); }

HookHandle Hook::Add(const void* key, std::function<void()> callback) {
  if (!callback) return {};
  auto entry = std::make_unique<Callback>();
  entry->id = nextHookId.fetch_add(1, std::memory_order_relaxed);
  entry->key = key;
  entry->function = std::move(callback);
  const HookHandle handle(entry->id);
  callbacks_.push_back(std::move(entry));
  ++live_;
  return handle;
}

void Hook::Remove(HookHandle handle) {
  if (!handle) return;
  for (const std::unique_ptr<Callback>& callback : callbacks_) {
    if (callback->id == handle.id_ && !callback->removed) {
      MarkRemoved(*callback);
      break;
    }
  }
  EraseRemoved();
}

void Hook::RemoveAll(const void* key) {
  if (key == nullptr) return;
  for (const std::unique_ptr<Callback>& callback : callbacks_) {
    if (callback->key == key && !callback->removed) MarkRemoved(*callback);
  }
  EraseRemoved();
}

void Hook::Invoke() {
  if (live_ == 0) return;
  // Restores the depth (and erases the removed) even when a callback throws.
  struct Depth {
    explicit Depth(Hook& hook) : hook_(hook) { ++hook_.invokeDepth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    ~Depth() {
      --hook_.invokeDepth_;
      hook_.EraseRemoved();
    }
    Hook& hook_;
  };
  const Depth depth(*this);
  // Callbacks added from here on sit past `count` and wait for the next Invoke.
  const std::size_t count = callbacks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Callback& callback = *callbacks_[i];
    if (!callback.removed) callback.function();
  }
}

void Hook::MarkRemoved(Callback& callback) {
  callback.removed = true;
  hasRemoved_ = true;
  --live_;
}

void Hook::EraseRemoved() {
  if (invokeDepth_ > 0 || !hasRemoved_) return;
  std::erase_if(callbacks_,
                [](const std::unique_ptr<Callback>& callback) { return callback->removed; });
  hasRemoved_ = false;
}

}  // namespace engine
