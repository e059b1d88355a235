// The timers that run beside the game: the play-time reports of a first run and of later
// ones, the retention days, the interstitial every 90 real seconds and the network panel.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "game/PlayTimersRun.h"
#include "services/GoogleAdmobManager.h"
#include "ui/UIManager.h"

namespace {

using testing_support::TempDir;

// The same step PlayTimersRun passes to Tick. The time windows below are multiples of it, so the
// two values must stay equal.
constexpr double kFrame = 1.0 / 60.0;

PlayTimersSetup OnDay(engine::CalendarDate day) {
  PlayTimersSetup setup;
  setup.today = day;
  return setup;
}

// Sent in the first frame at or after `at` (frame times carry rounding, hence the slack).
void ExpectOnceAt(const std::vector<LoggedEvent>& events, const std::string& name, double at) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. The size check has to
  // stay ahead of the reads of found[0], which need an element.
  const std::vector<LoggedEvent> found = Named(events, name);
  ASSERT_EQ(found.size(), 1u) << name;
  EXPECT_GE(found[0].time, at - 1e-6) << name;
  // With at = 300 the accepted times run from 299.999999 to just under 300.025, so an event one
  // frame late passes and one two frames late fails.
  EXPECT_LT(found[0].time, at + 1.5 * kFrame) << name;
  EXPECT_EQ(found[0].service, "firebase") << name;
}

TEST(PlayTimers, AFirstRunReportsItsCheckpointsAndMilestonesAndALaterRunNoCheckpoint) {
  TempDir dir;
  const engine::CalendarDate today{2025, 3, 30};
  {
    // The inner block destroys this run before the second one opens the same directory, so the
    // second starts from the files the first has left.
    PlayTimersRun run(dir.Str(), OnDay(today));
    run.PlayUntil(1300.0);
    const std::vector<LoggedEvent> events = run.Events();
    const std::vector<LoggedEvent> checkpoints = StartingWith(events, "checkpoint_");
    ASSERT_EQ(checkpoints.size(), 20u);
    for (int n = 0; n < 20; ++n) {
      // The number is padded to two digits: n = 7 looks for "checkpoint_07" at 240 s and n = 19
      // for "checkpoint_19" at 600 s. Playing on to 1300 s lets the count of 20 above prove that
      // no further checkpoint follows.
      const std::string name = std::string("checkpoint_") + (n < 10 ? "0" : "") + std::to_string(n);
      ExpectOnceAt(events, name, 30.0 * n + 30.0);
    }
    ExpectOnceAt(events, "cv_play_5min", 300.0);
    ExpectOnceAt(events, "cv_retention_d0", 300.0);
    EXPECT_EQ(Named(events, "cv_retention_d0")[0].time, Named(events, "cv_play_5min")[0].time) << "the same frame";
    ExpectOnceAt(events, "cv_play_8min", 480.0);
    ExpectOnceAt(events, "cv_play_13min", 780.0);
    ExpectOnceAt(events, "cv_play_20min", 1200.0);
    EXPECT_TRUE(StartingWith(events, "cv_retention_d").size() == 1u);
    const GameManager& game = *run.Run().world.gameManager;
    EXPECT_EQ(game.PlayerSaveData.dateOpen, "2025-03-30");
    EXPECT_EQ(game.PlayerSaveData.retentionDay, 0);
    EXPECT_TRUE(game.checkDate);
    EXPECT_EQ(game.playCheckpoint, 20);
    // 1300 s is more than 21 minutes, so the expected 20 means the count stands still after the
    // 20-minute milestone.
    EXPECT_EQ(game.playTimeInMinute, 20);
  }
  {
    PlayTimersRun run(dir.Str(), OnDay(today));
    // Events() returns the lines of earlier runs too, and the times in them start from zero in
    // each run. Without cutting off the first run's lines, "cv_play_5min" would be found twice.
    // The count is taken after construction, so whatever the start itself logs is cut as well.
    const std::size_t before = run.Events().size();
    // Past 600 s, where the last checkpoint of a first run falls, so a repeat of any of them would
    // show up.
    run.PlayUntil(650.0);
    std::vector<LoggedEvent> events = run.Events();
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_TRUE(StartingWith(events, "checkpoint_").empty());
    // The milestones belong to every run.
    ExpectOnceAt(events, "cv_play_5min", 300.0);
    ExpectOnceAt(events, "cv_play_8min", 480.0);
  }
}

TEST(PlayTimers, RetentionDaysCountTheLaterDaysOnWhichTheGameStarts) {
  TempDir dir;
  // How many lines of the shared log have been accounted for by the runs so far.
  std::size_t seen = 0;
  {
    PlayTimersRun first(dir.Str(), OnDay({2025, 3, 29}));
    // Just past 300 s, where a first run sends cv_retention_d0. That event then lies within the
    // lines counted in seen and is not credited to a later start.
    first.PlayUntil(301.0);
    seen = first.Events().size();
  }
  // The rows share one directory and build on each other, so their order matters. The count rises
  // by one for a start on a later day, however many days lie between: from 2 April to 5 April it
  // goes from 4 to 5. Counts 4, 6 and 8 are kept without an event.
  const struct {
    engine::CalendarDate day;
    const char* event;  // "" for none
    int retentionDay;
  } starts[] = {
      {{2025, 3, 30}, "cv_retention_d1", 1}, {{2025, 3, 30}, "", 1},  // twice on one day
      {{2025, 3, 31}, "cv_retention_d2", 2}, {{2025, 4, 1}, "cv_retention_d3", 3},
      {{2025, 4, 2}, "", 4},                 {{2025, 4, 1}, "", 4},  // the clock turned back
      {{2025, 4, 5}, "cv_retention_d5", 5},  {{2025, 4, 6}, "", 6},
      {{2025, 4, 7}, "cv_retention_d7", 7},  {{2025, 4, 8}, "", 8},
  };
  for (const auto& start : starts) {
    // The day is counted before the first frame, inside the start.
    PlayTimersRun run(dir.Str(), OnDay(start.day));
    run.Frames(10);
    std::vector<LoggedEvent> events = run.Events();
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(seen));
    // After the erase, events holds just this run's lines, so adding its size brings seen back to
    // the full length of the log.
    seen += events.size();
    const std::vector<LoggedEvent> retention = StartingWith(events, "cv_retention_");
    const std::string day = start.day.ToIso();
    if (*start.event == '\0') {
      // The message is evaluated only when the expectation fails, which means retention has an
      // element, so retention[0] is never read from an empty vector.
      EXPECT_TRUE(retention.empty()) << day << ": " << retention[0].name;
    } else {
      ASSERT_EQ(retention.size(), 1u) << day;
      EXPECT_EQ(retention[0].name, start.event) << day;
    }
    EXPECT_EQ(run.Run().world.gameManager->PlayerSaveData.retentionDay, start.retentionDay) << day;
  }
}

TEST(PlayTimers, AnInterstitialIsOfferedEvery90RealSecondsWhateverTheSpeed) {
  for (const float scale : {1.0f, 3.0f}) {
    TempDir dir;
    PlayTimersRun run(dir.Str());
    // The target is in real seconds, so offers are due at 90, 180, 270 and 360 s at either speed.
    // A timer running on scaled time would reach 1110 s at scale 3 and offer twelve.
    run.PlayUntil(370.0, scale);
    const std::vector<LoggedEvent> shown = Named(run.Events(), "ad_inter_shown");
    ASSERT_EQ(shown.size(), 4u) << "time scale " << scale;
    for (int k = 0; k < 4; ++k) {
      // For k = 1 the event has to fall between about 179.97 and 180.05 s, which leaves room for
      // frame rounding and for the ad being shown a frame or so after the timer is due.
      EXPECT_GE(shown[static_cast<std::size_t>(k)].time, 90.0 * (k + 1) - 2 * kFrame) << scale;
      EXPECT_LT(shown[static_cast<std::size_t>(k)].time, 90.0 * (k + 1) + 3 * kFrame) << scale;
    }
    EXPECT_EQ(run.Ads().InterstitialsShown(), 4);
  }
}

TEST(PlayTimers, InDebugAdsModeNoInterstitialShowsAndTheTimerStillResets) {
  TempDir dir;
  PlayTimersSetup setup;
  setup.debugAdsMode = true;
  PlayTimersRun run(dir.Str(), setup);
  run.PlayUntil(370.0);
  EXPECT_EQ(run.Ads().InterstitialsShown(), 0);
  EXPECT_TRUE(Named(run.Events(), "ad_inter_shown").empty());
  EXPECT_TRUE(GoogleAdmobManager::Instance()->IsInterAdReady()) << "loaded, never shown";
  // The interval counts up from its last reset. The fourth reset comes near 360 s, leaving about
  // 10 at 370 s; without resets it would be near 370.
  const float interval = run.Run().world.gameManager->adInterval;
  EXPECT_GT(interval, 9.0f);
  EXPECT_LT(interval, 11.0f);
}

TEST(PlayTimers, ShownAdsLogTheirEventsAndAFailingNetworkShowsNone) {
  {
    TempDir dir;
    PlayTimersRun run(dir.Str());
    run.PlayUntil(5.0);
    ASSERT_TRUE(GoogleAdmobManager::Instance()->IsRewardAdReady());
    UIManager::Instance()->ShowRewardAd();
    // Far enough to pass the interstitial due at 90 s but not the one at 180 s, so exactly one is
    // expected beside the rewarded ad.
    run.PlayUntil(95.0);
    const std::vector<LoggedEvent> events = run.Events();
    EXPECT_EQ(Named(events, "ad_reward_shown").size(), 1u);
    EXPECT_EQ(Named(events, "ad_inter_shown").size(), 1u);
    EXPECT_EQ(run.Ads().RewardedShown(), 1);
    EXPECT_TRUE(GoogleAdmobManager::Instance()->IsRewardAdReady()) << "the next one loaded after the close";
  }
  {
    TempDir dir;
    PlayTimersSetup setup;
    setup.ads = PlayTimersSetup::Instant(engine::LocalAdService::Mode::Fail);
    PlayTimersRun run(dir.Str(), setup);
    // Two interstitial times, 90 and 180 s, go by while every load fails.
    run.PlayUntil(200.0);
    GoogleAdmobManager& ads = *GoogleAdmobManager::Instance();
    EXPECT_FALSE(ads.IsRewardAdReady());
    EXPECT_FALSE(ads.IsInterAdReady());
    // Asking with no ad ready must neither show nor log one; the frames after it give a late
    // effect time to appear.
    UIManager::Instance()->ShowRewardAd();
    run.Frames(10);
    EXPECT_EQ(run.Ads().InterstitialsShown() + run.Ads().RewardedShown(), 0);
    EXPECT_FALSE(run.Ads().BannerShown());
    EXPECT_TRUE(StartingWith(run.Events(), "ad_").empty());
  }
}

TEST(PlayTimers, TheNetworkPanelShowsInTheFirstCheckAfter20SecondsOnlyWhenOffline) {
  for (const bool offline : {true, false}) {
    TempDir dir;
    PlayTimersSetup setup;
    setup.offline = offline;
    PlayTimersRun run(dir.Str(), setup);
    const engine::GameObject* panel = UIManager::Instance()->_internetRequirePanel;
    ASSERT_NE(panel, nullptr);
    // The first check starts in the first frame (t = 1/60) and reads the network at the
    // end of the first frame 20 real seconds later.
    run.PlayUntil(20.0);
    EXPECT_FALSE(panel->activeSelf()) << "offline " << offline;
    // Two frames lead to about 20.033 s, past the reading due near 20.017 s. At 20.0 s the panel
    // was still hidden even when offline.
    run.Frames(2);
    EXPECT_EQ(panel->activeSelf(), offline);
    // Playing on shows that later checks leave the panel as it is while the network state does not
    // change.
    run.PlayUntil(60.0);
    EXPECT_EQ(panel->activeSelf(), offline);
  }
}

}  // namespace
