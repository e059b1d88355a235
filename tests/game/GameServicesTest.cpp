// The outside services as the scene set-up builds them: managers wired to the scene's
// back-ends and the scene data, and the local ads on the screen above the HUD.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/AdOverlaySetup.h"
#include "game/PlayTimersRun.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GameAnalyticsEvents.h"
#include "services/GoogleAdmobManager.h"
#include "services/IronSourceManager.h"

namespace {

using testing_support::TempDir;

AdOverlay& OverlayOf(GameRun& run) {
  engine::GameObject* object = run.scene->Find("AdOverlay");
  EXPECT_NE(object, nullptr);
  return *object->GetComponent<AdOverlay>();
}

// Every part on screen (or, for false, none).
bool Shown(const std::vector<engine::GameObject*>& parts) {
  int shown = 0;
  for (const engine::GameObject* part : parts) shown += part->activeSelf() ? 1 : 0;
  EXPECT_TRUE(shown == 0 || shown == static_cast<int>(parts.size())) << shown << " of " << parts.size();
  return shown != 0;
}

// A finger down and up at a screen point, as a player's tap.
void Tap(PlayTimersRun& run, glm::vec2 point) {
  engine::Input& input = *engine::Input::Of(*run.Run().scene);
  input.PressFinger(1, point);
  run.Frames(1);
  input.ReleaseFinger(1, point);
  run.Frames(1);
}

TEST(GameServices, TheDefaultSetUpAddsEveryBackEndAndWiresTheManagersToThem) {
  TempDir dir;
  GameRun run(dir.Str());
  engine::Scene& scene = *run.scene;
  auto* ads = scene.GetService<engine::LocalAdService>();
  auto* sink = scene.GetService<engine::LocalAnalyticsSink>();
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(sink, nullptr);
  EXPECT_NE(scene.GetService<engine::MainThreadQueue>(), nullptr);
  EXPECT_NE(scene.GetService<engine::Calendar>(), nullptr);
  EXPECT_NE(scene.GetService<engine::Network>(), nullptr);
  EXPECT_EQ(sink->FilePath(), (dir / "analytics.jsonl").string());
  ASSERT_NE(GoogleAdmobManager::Instance(), nullptr);
  EXPECT_EQ(GoogleAdmobManager::Instance()->service, ads);
  EXPECT_TRUE(GoogleAdmobManager::Instance()->IsTestAD);
  ASSERT_NE(IronSourceManager::Instance(), nullptr);
  EXPECT_EQ(IronSourceManager::Instance()->service, ads);
  EXPECT_EQ(FireBaseAnalyticsManager::Instance()->sink, sink);
  EXPECT_TRUE(GameAnalyticsEvents::Instance()->IsInitialized());
  // Facebook's activation and GameAnalytics' set-up are logged at creation.
  sink->Flush();
  const std::string log = testing_support::ReadFile(dir / "analytics.jsonl");
  EXPECT_NE(log.find(R"("service":"facebook","name":"activate_app")"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("service":"gameanalytics","name":"initialize")"), std::string::npos) << log;
}

TEST(GameServices, ProductionUnitsAndTheAppKeyComeFromTheSceneData) {
  TempDir dir;
  std::string error;
  SceneConfig config = *LoadDefaultScene(&error);
  config.ads.isTestAD = false;
  config.ads.interID = "ca-app-pub-123/1";
  config.ads.rewardID = "ca-app-pub-123/2";
  config.ads.bannerID = "ca-app-pub-123/3";
  config.ads.ironSourceAppKey = "key-9";
  ASSERT_TRUE(ValidateScene(config, &error)) << error;
  {
    PlayTimersSetup setup;
    setup.config = config;
    PlayTimersRun run(dir.Str(), setup);
    run.Frames(3);
    const GoogleAdmobManager& admob = *GoogleAdmobManager::Instance();
    const engine::LocalAdService& ads = run.Ads();
    EXPECT_FALSE(admob.IsTestAD);
    EXPECT_EQ(ads.UnitId(admob.interstitialAd), "ca-app-pub-123/1");
    EXPECT_EQ(ads.UnitId(admob.rewardAd), "ca-app-pub-123/2");
    EXPECT_EQ(ads.UnitId(admob._bannerView), "ca-app-pub-123/3");
    EXPECT_EQ(ads.UnitId(IronSourceManager::Instance()->interstitial), "key-9");
    EXPECT_EQ(ads.AppKey(), "key-9") << "the second network is started with the scene's app key";
  }
  // Without the second network in the scene data there is no such manager.
  config.ads.ironSource = false;
  TempDir other;
  PlayTimersSetup without;
  without.config = config;
  PlayTimersRun alone(other.Str(), without);
  EXPECT_EQ(IronSourceManager::Instance(), nullptr);
  EXPECT_NE(GoogleAdmobManager::Instance(), nullptr);
}

TEST(GameServices, TheAdsSectionIsChecked) {
  std::string error;
  const SceneConfig base = *LoadDefaultScene(&error);
  EXPECT_TRUE(base.ads.isTestAD);
  EXPECT_TRUE(base.ads.interID.empty() && base.ads.rewardID.empty() && base.ads.bannerID.empty());
  EXPECT_TRUE(base.ads.ironSource);
  EXPECT_FALSE(base.ads.ironSourceAppKey.empty());
  const struct {
    const char* what;
    std::function<void(AdsConfig&)> change;
    bool accepted;
  } cases[] = {
      {"production ids while testing", [](AdsConfig& a) { a.interID = "ca-app-pub-1/2"; }, true},
      {"all production ids", [](AdsConfig& a) {
         a.isTestAD = false;
         a.interID = "ca-app-pub-1/2";
         a.rewardID = "ca-app-pub-1/3";
         a.bannerID = "ca-app-pub-1/4";
       }, true},
      {"a missing production id", [](AdsConfig& a) {
         a.isTestAD = false;
         a.interID = "ca-app-pub-1/2";
         a.rewardID = "ca-app-pub-1/3";
       }, false},
      {"a malformed id", [](AdsConfig& a) { a.bannerID = "ca-app-pub-1-4"; }, false},
      {"letters in an id", [](AdsConfig& a) { a.rewardID = "ca-app-pub-1x/4"; }, false},
      {"no app key", [](AdsConfig& a) { a.ironSourceAppKey.clear(); }, false},
      {"no app key without the network", [](AdsConfig& a) {
         a.ironSource = false;
         a.ironSourceAppKey.clear();
       }, true},
      {"a key with a space", [](AdsConfig& a) { a.ironSourceAppKey = "a b"; }, false},
  };
  for (const auto& c : cases) {
    SceneConfig scene = base;
    c.change(scene.ads);
    EXPECT_EQ(ValidateScene(scene, &error), c.accepted) << c.what << ": " << error;
  }
}

TEST(GameServices, AShownAdCoversTheGameUntilThePlayerClosesIt) {
  TempDir dir;
  PlayTimersSetup setup;
  setup.ads.autoCloseSeconds = 0.0;  // a player closes it
  PlayTimersRun run(dir.Str(), setup);
  run.Frames(5);
  AdOverlay& overlay = OverlayOf(run.Run());
  EXPECT_TRUE(Shown(overlay.bannerParts)) << "the banner is up once it loads";
  EXPECT_FALSE(Shown(overlay.fullScreenParts));

  GoogleAdmobManager::Instance()->ShowInterAd();
  run.Frames(1);
  ASSERT_TRUE(Shown(overlay.fullScreenParts));
  EXPECT_EQ(overlay.formatLabel->GetText(), "Interstitial");
  // A tap in the middle of the screen lands on the ad, above the HUD.
  Tap(run, {270.0f, 480.0f});
  run.Frames(600);
  EXPECT_TRUE(Shown(overlay.fullScreenParts)) << "it stays until closed";
  Tap(run, {540.0f - 44.0f, 960.0f - 44.0f});
  EXPECT_FALSE(Shown(overlay.fullScreenParts));
  run.Frames(2);
  const std::vector<LoggedEvent> events = run.Events();
  EXPECT_EQ(Named(events, "ad_inter_shown").size(), 1u);
  EXPECT_EQ(Named(events, "ad_inter_click").size(), 1u);
  EXPECT_TRUE(GoogleAdmobManager::Instance()->IsInterAdReady()) << "the next one loaded after the close";

  GoogleAdmobManager::Instance()->ShowRewardedAd();
  run.Frames(1);
  EXPECT_EQ(overlay.formatLabel->GetText(), "Rewarded video");
  overlay.adArea->Click();
  overlay.closeButton->Click();
  run.Frames(2);
  EXPECT_FALSE(Shown(overlay.fullScreenParts));
  EXPECT_EQ(Named(run.Events(), "ad_reward_click").size(), 1u);
  EXPECT_EQ(Named(run.Events(), "ad_reward_shown").size(), 1u);
}

}  // namespace
