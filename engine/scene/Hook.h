#pragma once
// A list of callbacks without arguments, run in the order they were added. The game's
// parts tell each other about changes through hooks (`UIManager::_OnUpdateIncome`).
//
// Callbacks may add and remove callbacks (also themselves) and invoke the hook again
// while it runs: a callback added during an Invoke first runs in the next one, and a
// callback removed before its turn does not run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class HookHandle {
 public:
  HookHandle() = default;

  // False for the default handle, which names no callback.
  explicit operator bool() const { return id_ != 0; }
  friend bool operator==(const HookHandle&, const HookHandle&) = default;

 private:
  friend class Hook;
  explicit HookHandle(std::uint64_t id) : id_(id) {}

  std::uint64_t id_ = 0;
};

class Hook {
 public:
  Hook() = default;
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  HookHandle Add(std::function<void()> callback);
  // The key (usually the component adding the callback) lets RemoveAll drop every
  // callback it added without keeping handles.
  HookHandle Add(const void* key, std::function<void()> callback);
  void Remove(HookHandle handle);
  void RemoveAll(const void* key);

  // Does nothing when no callback is registered.
  void Invoke();

  bool HasCallbacks() const { return live_ != 0; }
  std::size_t Count() const { return live_; }

 private:
  struct Callback {
    std::uint64_t id = 0;
    const void* key = nullptr;
    std::function<void()> function = {};
    bool removed = false;
  };

  void MarkRemoved(Callback& callback);
  void EraseRemoved();

  // Boxed so a callback stays where it is while one added during Invoke grows the list.
  std::vector<std::unique_ptr<Callback>> callbacks_;
  std::size_t live_ = 0;
  // Removed callbacks are only marked while an Invoke runs and erased when the outermost
  // one returns, so the indices of every running Invoke stay valid.
  int invokeDepth_ = 0;
  bool hasRemoved_ = false;
};

}  // namespace engine
