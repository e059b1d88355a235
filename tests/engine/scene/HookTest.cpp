#include "engine/scene/Hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

TEST(Hook, InvokingAnEmptyHookDoesNothing) {
  Hook hook;
  hook.Invoke();
  EXPECT_FALSE(hook.HasCallbacks());
  EXPECT_EQ(hook.Count(), 0u);
  EXPECT_FALSE(hook.Add(std::function<void()>()));  // an empty callback is not added
  EXPECT_EQ(hook.Count(), 0u);
}

TEST(Hook, RunsCallbacksInTheOrderTheyWereAddedUntilRemoved) {
  Hook hook;
  Hook other;
  Log log;
  hook.Add([&] { log.push_back("a"); });
  const HookHandle b = hook.Add([&] { log.push_back("b"); });
  hook.Add([&] { log.push_back("c"); });
  const HookHandle foreign = other.Add([] {});
  hook.Invoke();
  EXPECT_EQ(log, (Log{"a", "b", "c"}));

  hook.Remove(b);
  hook.Remove(b);
  hook.Remove(foreign);  // another hook's handle removes nothing here
  hook.Remove(HookHandle());
  log.clear();
  hook.Invoke();
  EXPECT_EQ(log, (Log{"a", "c"}));
  EXPECT_EQ(hook.Count(), 2u);
  EXPECT_EQ(other.Count(), 1u);
}

TEST(Hook, ACallbackMayRemoveItselfOrALaterOneAndAddOne) {
  Hook hook;
  Log log;
  HookHandle self;
  HookHandle later;
  self = hook.Add([&] {
    log.push_back("self");
    hook.Remove(self);
  });
  hook.Add([&] {
    log.push_back("remover");
    hook.Remove(later);
    hook.Add([&] { log.push_back("added"); });
  });
  later = hook.Add([&] { log.push_back("later"); });
  hook.Add([&] { log.push_back("last"); });

  hook.Invoke();
  EXPECT_EQ(log, (Log{"self", "remover", "last"}));  // the added one waits for the next run
  EXPECT_EQ(hook.Count(), 3u);

  log.clear();
  hook.Invoke();
  EXPECT_EQ(log, (Log{"remover", "last", "added"}));
}

TEST(Hook, RemoveAllDropsEveryCallbackOfOneKeyEvenWhileRunning) {
  Hook hook;
  Log log;
  const int panel = 0;
  const int button = 0;
  hook.Add(&panel, [&] {
    log.push_back("panel 1");
    hook.RemoveAll(&panel);
  });
  hook.Add(&button, [&] { log.push_back("button"); });
  hook.Add(&panel, [&] { log.push_back("panel 2"); });
  hook.Add([&] { log.push_back("no key"); });
  hook.RemoveAll(nullptr);  // callbacks added without a key are not one group

  hook.Invoke();
  EXPECT_EQ(log, (Log{"panel 1", "button", "no key"}));
  EXPECT_EQ(hook.Count(), 2u);
}

TEST(Hook, InvokeMayBeReenteredFromACallback) {
  Hook hook;
  Log log;
  int depth = 0;
  HookHandle second;
  hook.Add([&] {
    log.push_back("outer " + std::to_string(depth));
    if (depth++ == 0) hook.Invoke();
  });
  // Removed inside the inner run: the outer run, further along the list, must skip it
  // and must still find the callbacks after it.
  second = hook.Add([&] {
    log.push_back("second");
    hook.Remove(second);
  });
  hook.Add([&] { log.push_back("third"); });

  hook.Invoke();
  EXPECT_EQ(log, (Log{"outer 0", "outer 1", "second", "third", "third"}));
  EXPECT_EQ(hook.Count(), 2u);
}

}  // namespace
}  // namespace engine
