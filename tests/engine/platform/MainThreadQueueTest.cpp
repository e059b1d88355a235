/*
 * Checks a queue that carries work from any thread to the one that drains it. Work is posted
 * directly or through a channel, and runs when Drain or BeginFrame is called. Shared counters
 * record what ran, and they need no lock where only the draining thread touches them.
 */
#include "engine/platform/MainThreadQueue.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(MainThreadQueue, WorkFromOtherThreadsRunsOnTheDrainingThreadInPostOrder) {
  engine::MainThreadQueue queue;
  const std::thread::id game = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<int> offThread{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        queue.Post([&, t, i] {
          if (std::this_thread::get_id() != game) ++offThread;
          // Only one poster's items are recorded, since the order between different posters
          // depends on thread timing.
          if (t == 0) order.push_back(i);
        });
    });
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(queue.Pending(), 400u);
  EXPECT_EQ(queue.Drain(), 400u);
  EXPECT_EQ(offThread.load(), 0);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
  engine::MainThreadQueue queue;
  int runs = 0;
  queue.Post([&] {
    ++runs;
    queue.Post([&] { ++runs; });
    // A drain from inside running work does nothing.
    EXPECT_EQ(queue.Drain(), 0u);
  });
  // Runs the outer item only; the one it posts stays queued, so runs goes to 1 here and to 2 at
  // the next call.
  queue.BeginFrame();
  EXPECT_EQ(runs, 1);
  queue.BeginFrame();
  EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueue, CancelTakesBackOneOwnersWorkAndAClosedChannelDropsPosts) {
  int runs = 0;
  std::shared_ptr<engine::MainThreadQueue::Channel> channel;
  {
    engine::MainThreadQueue queue;
    // The owners are told apart by address, so their equal values do not matter.
    const int a = 0;
    const int b = 0;
    queue.Post([&] { runs += 1; }, &a);
    queue.Post([&] { runs += 10; }, &b);
    queue.Cancel(&a);
    queue.Drain();
    EXPECT_EQ(runs, 10);
    channel = queue.GetChannel();
    // Still queued when the queue is destroyed, so it is dropped and never adds its 100.
    channel->Post([&] { runs += 100; });
  }
  // A back-end that outlives the queue posts into nothing.
  channel->Post([&] { runs += 1000; });
  EXPECT_EQ(channel->Pending(), 0u);
  EXPECT_EQ(channel->Drain(), 0u);
  EXPECT_EQ(runs, 10);
}

}  // namespace
