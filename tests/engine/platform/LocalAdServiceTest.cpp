/*
 * Exercises the local ad service from loading to destruction, checking both what it reports and
 * when. Load answers become due away from the game thread, wait in a MainThreadQueue and run when
 * that queue begins a frame; what happens to a shown ad is reported through its AdEvents in a
 * later frame, although Showing changes at once. Most tests step this with Network::Frame and real
 * time, while the last one ticks a scene whose clock drives the delays.
 */
#include "engine/platform/LocalAdService.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/MainThreadQueue.h"
#include "engine/scene/Scene.h"
#include "support/InstantAds.h"

namespace {

using engine::AdFormat;
using engine::AdHandle;
using engine::LocalAdService;

using testing_support::InstantAds;

// A network and the game thread's queue; Frame() is the start of one game frame with
// every answer that is due by now handed over.
struct Network {
  explicit Network(LocalAdService::Options options = InstantAds()) : ads(queue, options) {}
  void Frame() {
    // The order matters: answers already due must be in the queue before it drains. WaitIdle does
    // not wait for later ones, so with a slow load still 30 seconds away a frame returns without
    // an answer.
    ads.WaitIdle();
    queue.BeginFrame();
    ads.BeginFrame();
  }
  // Loads an ad of the format and gives its handle once it has arrived.
  AdHandle Loaded(AdFormat format, std::vector<std::string>* log = nullptr) {
    AdHandle got;
    // The callback writes to a local by reference, so it has to run before this method returns;
    // the Frame call below delivers it. After a failed load the handle stays empty.
    ads.Load(format, "unit", [&got](AdHandle ad, const std::optional<engine::AdError>& error) {
      if (!error) got = ad;
    });
    Frame();
    if (log != nullptr) Listen(got, *log);
    return got;
  }
  void Listen(AdHandle ad, std::vector<std::string>& log) {
    // The handlers keep a reference to the log, so it must live as long as frames may still
    // deliver events.
    engine::AdEvents events;
    events.opened = [&log] { log.push_back("opened"); };
    events.closed = [&log] { log.push_back("closed"); };
    events.clicked = [&log] { log.push_back("clicked"); };
    events.rewarded = [&log] { log.push_back("rewarded"); };
    events.failedToShow = [&log](const engine::AdError&) { log.push_back("failedToShow"); };
    ads.SetEvents(ad, std::move(events));
  }

  // The queue is declared first because the service is built on a reference to it. Members are
  // destroyed in reverse, so the queue is still there when the service goes.
  engine::MainThreadQueue queue;
  LocalAdService ads;
};

TEST(LocalAdService, AnswersArriveOnTheGameThreadOnlyWhenTheQueueDrains) {
  LocalAdService::Options options = InstantAds();
  options.fillSeconds = 0.05;
  Network network(options);
  const std::thread::id game = std::this_thread::get_id();
  int answers = 0;
  bool onGameThread = false;
  bool initialised = false;
  network.ads.Initialize(std::string(), [&] { initialised = true; });
  network.ads.Load(AdFormat::Interstitial, "unit-a", [&](AdHandle ad, const std::optional<engine::AdError>& error) {
    ++answers;
    onGameThread = std::this_thread::get_id() == game;
    EXPECT_TRUE(ad);
    EXPECT_FALSE(error.has_value());
  });
  // Three times the 0.05 second fill delay, so the load answer is due well before the checks.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // The timer thread has long answered, but nothing runs until the game thread drains.
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(initialised);
  // One entry is for Initialize and one for the load.
  EXPECT_GE(network.queue.Pending(), 2u);
  network.queue.BeginFrame();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(onGameThread);
  EXPECT_TRUE(initialised);
  EXPECT_TRUE(network.ads.IsInitialized());
}

TEST(LocalAdService, ModesDecideWhetherAndWhenAnAdLoads) {
  struct Case {
    LocalAdService::Mode mode;
    double fill, slow;
    bool loads;
    bool soonerThanHalfASecond;
  };
  // The 30 second entries show which delay a mode uses: Fill ignores slowSeconds, Slow ignores
  // fillSeconds, and Fail answers within the half second although both are long.
  const Case cases[] = {
      {LocalAdService::Mode::Fill, 0.0, 30.0, true, true},
      {LocalAdService::Mode::Slow, 0.0, 30.0, true, false},
      {LocalAdService::Mode::Fail, 30.0, 30.0, false, true},
  };
  for (const Case& c : cases) {
    LocalAdService::Options options = InstantAds(c.mode);
    options.fillSeconds = c.fill;
    options.slowSeconds = c.slow;
    Network network(options);
    int answers = 0;
    AdHandle got;
    std::optional<engine::AdError> failure;
    network.ads.Load(AdFormat::Rewarded, "unit", [&](AdHandle ad, const std::optional<engine::AdError>& error) {
      ++answers;
      got = ad;
      failure = error;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    network.Frame();
    const char* name = LocalAdService::ModeName(c.mode);
    EXPECT_EQ(answers, c.soonerThanHalfASecond ? 1 : 0) << name;
    if (answers == 1) {
      EXPECT_EQ(static_cast<bool>(got), c.loads) << name;
      EXPECT_EQ(failure.has_value(), !c.loads) << name;
      EXPECT_EQ(network.ads.CanShow(got), c.loads) << name;
    }
    // A failed load leaves nothing behind; a slow one is still on its way.
    EXPECT_EQ(network.ads.LiveCount(), c.mode == LocalAdService::Mode::Fail ? 0u : 1u) << name;
  }
  // Mode names are matched by case: lower-case "slow" parses, capitalised "Fill" does not.
  EXPECT_EQ(LocalAdService::ParseMode("slow"), LocalAdService::Mode::Slow);
  EXPECT_FALSE(LocalAdService::ParseMode("Fill").has_value());
}

TEST(LocalAdService, ARewardedAdOpensShowsUntilClosedAndRewardsBeforeItCloses) {
  Network network;
  std::vector<std::string> log;
  const AdHandle ad = network.Loaded(AdFormat::Rewarded, &log);
  ASSERT_TRUE(network.ads.CanShow(ad));
  // The callback given to Show logs "reward" while the event logs "rewarded", so the log can tell
  // the two apart and fix their order.
  network.ads.Show(ad, [&log] { log.push_back("reward"); });
  // On screen at once; the notification comes between frames.
  ASSERT_TRUE(network.ads.Showing().has_value());
  EXPECT_EQ(network.ads.Showing()->ad, ad);
  EXPECT_EQ(network.ads.Showing()->format, AdFormat::Rewarded);
  EXPECT_FALSE(network.ads.CanShow(ad));
  EXPECT_TRUE(log.empty());
  for (int frame = 0; frame < 5; ++frame) network.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"opened"}));
  EXPECT_TRUE(network.ads.Showing().has_value()) << "no player closed it";
  // No frame runs between the click and the close, so one frame must deliver all their
  // notifications in order, with the reward ahead of "closed".
  network.ads.Click();
  network.ads.Close();
  EXPECT_FALSE(network.ads.Showing().has_value());
  network.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "clicked", "reward", "rewarded", "closed"}));
  // Each ad once.
  network.ads.Show(ad);
  network.Frame();
  EXPECT_FALSE(network.ads.Showing().has_value());
  EXPECT_EQ(log.back(), "failedToShow");
  EXPECT_EQ(network.ads.RewardedShown(), 1);
  EXPECT_EQ(network.ads.InterstitialsShown(), 0);
}

// Without a scene, the service's clock is the time since it was made.
TEST(LocalAdService, AnInterstitialClosesByItselfWhenConfiguredAndGivesNoReward) {
  LocalAdService::Options options = InstantAds();
  options.autoCloseSeconds = 0.05;
  Network network(options);
  std::vector<std::string> log;
  const AdHandle ad = network.Loaded(AdFormat::Interstitial, &log);
  int rewards = 0;
  // A reward callback may be passed for an interstitial too, but it must stay uncalled.
  network.ads.Show(ad, [&rewards] { ++rewards; });
  network.Frame();
  EXPECT_TRUE(network.ads.Showing().has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  network.Frame();  // the close, handed over
  EXPECT_FALSE(network.ads.Showing().has_value());
  network.Frame();  // its notification
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "closed"}));
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(network.ads.InterstitialsShown(), 1);
}

TEST(LocalAdService, OneFullScreenAdAtATimeAndClicksOnlyThroughClick) {
  Network network;
  std::vector<std::string> first;
  std::vector<std::string> second;
  const AdHandle a = network.Loaded(AdFormat::Interstitial, &first);
  const AdHandle b = network.Loaded(AdFormat::Interstitial, &second);
  network.ads.Show(a);
  // The second ad is refused, not held back until the first closes: it gets failedToShow and the
  // first stays on screen.
  network.ads.Show(b);
  network.Frame();
  EXPECT_EQ(first, (std::vector<std::string>{"opened"}));
  EXPECT_EQ(second, (std::vector<std::string>{"failedToShow"}));
  EXPECT_EQ(network.ads.Showing()->ad, a);
  network.ads.Close();
  network.Frame();
  network.ads.Click();  // nothing on screen
  network.Frame();
  EXPECT_EQ(first, (std::vector<std::string>{"opened", "closed"}));
}

TEST(LocalAdService, ABannerShowsOnceLoadedAndHidesWhenAsked) {
  Network network;
  int loaded = 0;
  const AdHandle banner = network.ads.CreateBanner("banner-unit", 468, 60);
  engine::AdEvents events;
  events.loaded = [&loaded] { ++loaded; };
  // A banner has its handle before it loads, so the handler can be in place before LoadBanner and
  // catch the loaded event.
  network.ads.SetEvents(banner, std::move(events));
  EXPECT_FALSE(network.ads.BannerShown());
  network.ads.LoadBanner(banner);
  EXPECT_FALSE(network.ads.BannerShown());
  network.Frame();
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(network.ads.BannerShown());
  EXPECT_EQ(network.ads.BannerWidth(), 468);
  EXPECT_EQ(network.ads.BannerHeight(), 60);
  EXPECT_EQ(network.ads.UnitId(banner), "banner-unit");
  // CanShow concerns full-screen ads, so it is false even for a loaded banner.
  EXPECT_FALSE(network.ads.CanShow(banner));
  network.ads.SetBannerVisible(banner, false);
  EXPECT_FALSE(network.ads.BannerShown());
  // Made visible again so that the next check proves Destroy itself takes the banner down, without
  // a frame in between.
  network.ads.SetBannerVisible(banner, true);
  network.ads.Destroy(banner);
  EXPECT_FALSE(network.ads.BannerShown());
  EXPECT_EQ(network.ads.LiveCount(), 0u);
}

TEST(LocalAdService, ACallbackMayDestroyItsAdAndLoadTheNext) {
  Network network;
  AdHandle held;
  int loads = 0;
  // A std::function, so that the closed handler can call it again and keep the chain of loads
  // going. The lambdas capture by reference and rely on these locals outliving the frames below.
  std::function<void()> load;
  load = [&] {
    // From the second call on, this runs inside the closed handler of the very ad being destroyed,
    // so the service must cope with an ad vanishing during its own notification.
    if (held) network.ads.Destroy(held);
    held = {};
    network.ads.Load(AdFormat::Interstitial, "unit", [&](AdHandle ad, const std::optional<engine::AdError>&) {
      ++loads;
      held = ad;
      engine::AdEvents events;
      events.closed = [&] { load(); };
      network.ads.SetEvents(ad, std::move(events));
    });
  };
  load();
  // In each round the first frame delivers the pending load, and the second delivers "closed",
  // which destroys that ad and requests the next.
  for (int round = 0; round < 20; ++round) {
    network.Frame();
    ASSERT_TRUE(network.ads.CanShow(held)) << round;
    network.ads.Show(held);
    network.ads.Close();
    network.Frame();
  }
  network.Frame();
  // Twenty loads arrive in the rounds, and the one requested by the last close arrives in the
  // extra frame. The earlier twenty ads were destroyed, so one is live.
  EXPECT_EQ(loads, 21);
  EXPECT_EQ(network.ads.LiveCount(), 1u);
}

TEST(LocalAdService, NoCallbackRunsAfterTheServiceIsGone) {
  engine::MainThreadQueue queue;
  int answers = 0;
  {
    LocalAdService::Options options = InstantAds();
    options.fillSeconds = 0.0;
    LocalAdService ads(queue, options);
    ads.Initialize(std::string(), [&answers] { ++answers; });
    ads.Load(AdFormat::Interstitial, "unit", [&answers](AdHandle, const std::optional<engine::AdError>&) { ++answers; });
    // Answers still on the timer or already in the queue.
    ads.WaitIdle();
    EXPECT_GE(queue.Pending(), 2u);
  }
  // Destroying the service takes its undelivered answers out of the queue, which outlives it; the
  // frame below then has nothing to run.
  EXPECT_EQ(queue.Pending(), 0u);
  queue.BeginFrame();
  EXPECT_EQ(answers, 0);
  // And a service destroyed with answers far in the future joins at once.
  const auto start = std::chrono::steady_clock::now();
  {
    LocalAdService::Options options = InstantAds(LocalAdService::Mode::Slow);
    options.slowSeconds = 60.0;
    LocalAdService ads(queue, options);
    ads.Load(AdFormat::Rewarded, "unit", [&answers](AdHandle, const std::optional<engine::AdError>&) { ++answers; });
  }
  // The load is 60 seconds away, so finishing within 10 shows that the destructor does not wait
  // for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  queue.BeginFrame();
  EXPECT_EQ(answers, 0);
}

}  // namespace

namespace {

// A headless run's network: its delays are seconds of play, however fast the frames go.
TEST(LocalAdService, DelaysOnTheScenesClockCountSecondsOfPlay) {
  engine::Scene scene;
  const engine::Scene::Bind bound(scene);
  // The queue is added first because the service takes a reference to it.
  engine::MainThreadQueue& queue = scene.AddService<engine::MainThreadQueue>();
  LocalAdService::Options options;
  options.fillSeconds = 1.0;
  options.delaysOnSceneClock = true;
  LocalAdService& ads = scene.AddService<LocalAdService>(queue, options);
  AdHandle got;
  ads.Load(AdFormat::Rewarded, "unit", [&got](AdHandle ad, const std::optional<engine::AdError>& error) {
    if (!error) got = ad;
  });
  int frames = 0;
  // The cap of 600 frames, ten seconds of play, makes a missing answer fail the checks below
  // instead of looping forever.
  while (!got && frames < 600) {
    scene.Tick(1.0 / 60.0);
    ++frames;
  }
  // Due after 60 frames, posted at the start of the next and delivered at the one after.
  EXPECT_GE(frames, 60);
  // Sixty ticks of 1/60 make the one second delay; the upper bound leaves three more frames for
  // the handover and for rounding in the summed ticks.
  EXPECT_LE(frames, 63);
  EXPECT_TRUE(ads.CanShow(got));
}

}  // namespace
