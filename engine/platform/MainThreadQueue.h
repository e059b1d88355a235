#pragma once
// Work that other threads hand to the game thread. The back-ends (the local ad network's
// timer thread, say) answer on their own threads; what they post here runs on the game
// thread at the start of the next frame, before input, so a callback never races the
// game's own state.
//
// The queue's state is shared with every poster through a Channel, so a back-end that
// outlives the queue (services are torn down in the order they were added) posts into a
// closed channel, which drops the work instead of touching freed memory.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class MainThreadQueue : public SceneSystem {
 public:
  class Channel {
   public:
    Channel();

    // Thread-safe. The owner names the poster so it can take back what it posted.
    void Post(std::function<void()> work, const void* owner = nullptr);
    // Drops every waiting item of this owner (a back-end going away).
    void Cancel(const void* owner);
    // Runs, on the calling thread, what was posted before the call; work posted while
    // it runs waits for the next call. Returns how many items ran.
    std::size_t Drain();
    // Later posts are dropped and waiting ones are discarded.
    void Close();
    std::size_t Pending() const;

   private:
    struct Item {
      const void* owner = nullptr;
      std::function<void()> work;
    };
    mutable std::mutex mutex_;
    // Two buffers trade places at each drain, so a steady stream of posts reuses the
    // same memory.
    std::vector<Item> pending_;
    std::vector<Item> running_;
    bool closed_ = false;
    // Drain runs on one thread only; a drain from inside running work does nothing.
    bool draining_ = false;
  };

  MainThreadQueue();
  ~MainThreadQueue() override;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  void Post(std::function<void()> work, const void* owner = nullptr) { channel_->Post(std::move(work), owner); }
  void Cancel(const void* owner) { channel_->Cancel(owner); }
  std::size_t Drain() { return channel_->Drain(); }
  std::size_t Pending() const { return channel_->Pending(); }
  // For posters that may outlive the queue.
  const std::shared_ptr<Channel>& GetChannel() const { return channel_; }

  void BeginFrame() override { channel_->Drain(); }

 private:
  std::shared_ptr<Channel> channel_;
};

}  // namespace engine
