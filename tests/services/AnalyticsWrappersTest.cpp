/*
 * Drives the analytics wrappers and compares what they log, text by text and in order, with
 * expected lists. The fixture puts the Firebase and GameAnalytics components on one scene with one
 * RecordingSink and awakes them, which registers the instances that the static VelkGameCore calls
 * go through. Start-up itself can log an event, so most tests clear the sink before the calls they
 * measure. The remaining tests cover a wrapper that is absent, a second copy of each wrapper, and
 * the Facebook manager on its own scene.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "services/FacbookSDKManager.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GameAnalyticsEvents.h"
#include "services/RecordingSink.h"
#include "services/VelkGameCore.h"

namespace {

using Texts = std::vector<std::string>;

// The analytics wrappers on a scene of their own, all logging to one recording sink.
struct Wrappers {
  // gaObjectActive decides whether the object that GAObject points to is active at awake, and with
  // it whether GameAnalytics sets itself up.
  explicit Wrappers(bool gaObjectActive = true) {
    firebase = &scene.CreateObject("Firebase").AddComponent<FireBaseAnalyticsManager>();
    firebase->sink = &sink;
    engine::GameObject& gaObject = scene.CreateObject("GA");
    ga = &gaObject.AddComponent<GameAnalyticsEvents>();
    ga->sink = &sink;
    // Only this child is switched off. The component sits on the parent, which stays active in
    // both cases.
    engine::GameObject& settings = scene.CreateObject("GameAnalytics", &gaObject.transform());
    settings.SetActive(gaObjectActive);
    ga->GAObject = &settings;
    // Awake comes last because GameAnalytics logs its initialize event there; the sink and
    // GAObject must be in place by then.
    scene.FlushAwake();
  }

  engine::Scene scene;
  RecordingSink sink;
  // The scene owns both components, so these pointers are good only while it lives.
  FireBaseAnalyticsManager* firebase = nullptr;
  GameAnalyticsEvents* ga = nullptr;
};

TEST(FireBaseAnalytics, DurationBuckets) {
  Wrappers w;
  // A boundary belongs to the bucket above it: 19.99 gives 020 but 20.0 gives 2040, and 99.0
  // already gives 99vc. Negative times fall into the first bucket, and NaN fits no bucket and
  // gives an empty text.
  const struct {
    float seconds;
    const char* bucket;
  } cases[] = {{0.0f, "020"},   {19.99f, "020"},  {20.0f, "2040"}, {39.99f, "2040"}, {40.0f, "4060"},
               {59.99f, "4060"}, {60.0f, "6099"}, {98.9f, "6099"}, {99.0f, "99vc"}, {1e9f, "99vc"},
               {-5.0f, "020"},  {std::numeric_limits<float>::quiet_NaN(), ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(w.firebase->CalculateTimerParam(c.seconds), c.bucket) << c.seconds;
    // The static call must agree with the component, since it gets its answer from the registered
    // Firebase wrapper.
    EXPECT_EQ(VelkCore::VelkGameCore::CompleteTimes(c.seconds), c.bucket) << c.seconds;
  }
}

TEST(FireBaseAnalytics, EventsGoToTheFirebaseServiceWithTheirParameters) {
  Wrappers w;
  // Drops the initialize event that GameAnalytics logged while the fixture was built.
  w.sink.Clear();
  w.firebase->LogEvent("plain");
  w.firebase->LogEvent("one", AnalyticsParameter{"level", std::int64_t{3}});
  w.firebase->LogEvent("two", std::vector<AnalyticsParameter>{{"a", std::int64_t{1}}, {"b", std::string("x")}});
  w.firebase->LogEvent("keyed", "key", "value");
  EXPECT_EQ(w.sink.Texts(), (Texts{"firebase:plain", "firebase:one level=3", "firebase:two a=1 b=x",
                                  "firebase:keyed key=value"}));
}

TEST(VelkGameCoreLevels, EachOperationSendsItsEventsInOrder) {
  Wrappers w;
  w.sink.Clear();
  // The order between the two services is part of the check: start and lose reach Firebase first,
  // complete and replay reach GameAnalytics first. Completing a level sends three events, the time
  // bucket going to both services.
  const struct {
    std::function<void()> call;
    Texts events;
  } cases[] = {
      {[] { VelkCore::VelkGameCore::StartLevelEvent(4); },
       {"firebase:level_4_start level=4", "gameanalytics:progression status=Start progression01=level_4_start"}},
      {[] { VelkCore::VelkGameCore::CompleteLevelEvent(4, "2040"); },
       {"gameanalytics:progression status=Complete progression01=level_4_complete",
        "gameanalytics:progression status=Complete progression01=level_4_complete_time_2040",
        "firebase:level_4_complete_time_2040 level=4 times=2040"}},
      {[] { VelkCore::VelkGameCore::LoseGameEvent(12); },
       {"firebase:level_12_lose level=12", "gameanalytics:progression status=Fail progression01=level_12_lose"}},
      {[] { VelkCore::VelkGameCore::ReplayGameEvent(2, "ads"); },
       {"gameanalytics:progression status=Undefined progression01=level_2_replay_ads",
        "firebase:level_2_replay_ads level=2"}},
      {[] {
         // These two calls log nothing, so the expected list is empty.
         VelkCore::VelkGameCore::ReplayGameWinEvent();
         VelkCore::VelkGameCore::ReplayGameLoseEvent();
       },
       {}},
  };
  for (const auto& c : cases) {
    // All cases share one sink, so it is emptied before each call to keep the lists apart.
    w.sink.Clear();
    c.call();
    EXPECT_EQ(w.sink.Texts(), c.events);
  }
}

TEST(VelkGameCoreLevels, AMissingWrapperDropsOnlyItsOwnEvents) {
  // The Wrappers fixture is not used here because it would register a Firebase wrapper. GAObject
  // is left unset too, so awake logs no initialize event and the sink needs no clearing.
  engine::Scene scene;
  RecordingSink sink;
  engine::GameObject& gaObject = scene.CreateObject("GA");
  auto& ga = gaObject.AddComponent<GameAnalyticsEvents>();
  ga.sink = &sink;
  scene.FlushAwake();
  // An instance left registered by an earlier test would make the rest of this one meaningless, so
  // stop here.
  ASSERT_EQ(FireBaseAnalyticsManager::Instance(), nullptr);
  VelkCore::VelkGameCore::LoseGameEvent(1);
  EXPECT_EQ(sink.Texts(), Texts{"gameanalytics:progression status=Fail progression01=level_1_lose"});
  // With a Firebase wrapper 30 seconds would give 2040; without one there is no bucket to ask for.
  EXPECT_EQ(VelkCore::VelkGameCore::CompleteTimes(30.0f), "");
}

TEST(GameAnalytics, IsSetUpOnlyWhenItsObjectIsActiveAndSendsEventsEitherWay) {
  for (const bool active : {true, false}) {
    Wrappers w(active);
    EXPECT_EQ(w.ga->IsInitialized(), active);
    EXPECT_EQ(w.sink.Texts(), active ? Texts{"gameanalytics:initialize"} : Texts{});
    w.sink.Clear();
    w.ga->GAProgressionEvent("ad_fs_shown");
    // The number is the score and goes last; the texts before it become progression01 to
    // progression03. The status is Complete in all four calls, as none is passed.
    w.ga->GAProgressionEvent("p", 7);
    w.ga->GAProgressionEvent("p", "q", 8);
    w.ga->GAProgressionEvent("p", "q", "r", 9);
    w.ga->GAAdsEvent(GAAdAction::Show, GAAdType::Interstitial);
    // The error is written only when one is given; the network is admob and the placement empty in
    // both ad events.
    w.ga->GAAdsEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, GAAdError::NoFill);
    EXPECT_EQ(w.sink.Texts(),
              (Texts{"gameanalytics:progression status=Complete progression01=ad_fs_shown",
                     "gameanalytics:progression status=Complete progression01=p score=7",
                     "gameanalytics:progression status=Complete progression01=p progression02=q score=8",
                     "gameanalytics:progression status=Complete progression01=p progression02=q progression03=r score=9",
                     "gameanalytics:ad action=Show type=Interstitial network=admob placement=",
                     "gameanalytics:ad action=FailedShow type=RewardedVideo network=admob placement= error=NoFill"}))
        << (active ? "active" : "inactive");
  }
}

TEST(AnalyticsWrappers, ALaterCopyStaysUnregisteredAndSwitchesItsObjectOff) {
  Wrappers w;
  engine::GameObject& second = w.scene.CreateObject("Firebase2");
  auto& copy = second.AddComponent<FireBaseAnalyticsManager>();
  engine::GameObject& secondGa = w.scene.CreateObject("GA2");
  // The copy gets an active object to look at, so a missing GAObject cannot be why it stays
  // uninitialized below.
  secondGa.AddComponent<GameAnalyticsEvents>().GAObject = &secondGa;
  // The fixture's own wrappers awoke in its constructor, so the copies awake second and find the
  // instances taken.
  w.scene.FlushAwake();
  EXPECT_EQ(FireBaseAnalyticsManager::Instance(), w.firebase);
  EXPECT_NE(FireBaseAnalyticsManager::Instance(), &copy);
  EXPECT_FALSE(second.activeSelf());
  EXPECT_EQ(GameAnalyticsEvents::Instance(), w.ga);
  EXPECT_FALSE(secondGa.activeSelf());
  EXPECT_FALSE(secondGa.GetComponent<GameAnalyticsEvents>()->IsInitialized());
}

TEST(Facebook, ReportsTheAppActivationAtCreationAndHidesTheGameByTimeScale) {
  // Twice: the first finds the service to start, the second finds it up already.
  for (int run = 0; run < 2; ++run) {
    engine::Scene scene;
    // Time::GetTimeScale takes no scene, so this one stays bound for the whole run.
    const engine::Scene::Bind bound(scene);
    RecordingSink sink;
    auto& facebook = scene.CreateObject("Facebook").AddComponent<FacbookSDKManager>();
    facebook.sink = &sink;
    scene.FlushAwake();
    EXPECT_TRUE(FacbookSDKManager::IsInitialized());
    EXPECT_EQ(sink.Texts(), Texts{"facebook:activate_app"}) << run;
    // The argument tells whether the game is shown, despite the method's name: false stops time,
    // true sets the scale back to 1.
    facebook.OnHideUnity(false);
    EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
    facebook.OnHideUnity(true);
    EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  }
}

}  // namespace
