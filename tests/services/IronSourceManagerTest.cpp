#include "services/IronSourceManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/AdTestNetwork.h"

namespace {

using Texts = std::vector<std::string>;

struct IronSource : AdTestNetwork {
  IronSource() {
    manager = &scene.CreateObject("IronSource").AddComponent<IronSourceManager>();
    manager->service = &ads;
    manager->YOUR_APP_KEY = "app-key-1";
    Frame(3);
  }
  IronSourceManager* manager = nullptr;
};

TEST(IronSource, ShowsItsBannerAndPreloadsAnInterstitialButShowsNoFullScreenAd) {
  IronSource iron;
  iron.Frame(600);
  EXPECT_TRUE(iron.manager->networkStateTracking);
  EXPECT_TRUE(iron.ads.BannerShown());
  EXPECT_EQ(iron.ads.BannerWidth(), IronSourceManager::kBannerWidth);
  EXPECT_TRUE(iron.manager->CheckInterstitialAds());
  EXPECT_EQ(iron.ads.UnitId(iron.manager->interstitial), "app-key-1");
  EXPECT_FALSE(iron.ads.Showing().has_value());
  EXPECT_EQ(iron.ads.InterstitialsShown() + iron.ads.RewardedShown(), 0);
  iron.manager->HideBanner();
  EXPECT_FALSE(iron.ads.BannerShown());
  iron.manager->DisplayBanner();
  EXPECT_TRUE(iron.ads.BannerShown());
}

TEST(IronSource, AClosedInterstitialLoadsTheNextAndItsEventsGoToBothServices) {
  IronSource iron;
  const engine::AdHandle first = iron.manager->interstitial;
  iron.manager->ShowInterstitialAds();
  iron.Frame();
  iron.ads.Click();
  iron.ads.Close();
  iron.Frame(2);
  EXPECT_EQ(iron.sink.Texts(), (Texts{
                                   "firebase:ad_fs_shown",
                                   "gameanalytics:progression status=Complete progression01=ad_fs_shown",
                                   "gameanalytics:ad action=Show type=Interstitial network=admob placement=",
                                   "firebase:ad_fs_clicked",
                                   "gameanalytics:progression status=Complete progression01=ad_fs_clicked",
                                   "gameanalytics:ad action=Clicked type=Interstitial network=admob placement=",
                               }));
  EXPECT_TRUE(iron.manager->CheckInterstitialAds());
  EXPECT_NE(iron.manager->interstitial, first);
}

TEST(IronSource, ARewardedVideoThatGrantsItsRewardSendsWatchedAndARewardEventOnly) {
  IronSource iron;
  // The network offers rewarded videos by itself; here one is handed to the manager.
  iron.ads.Load(engine::AdFormat::Rewarded, "app-key-1", [&iron](engine::AdHandle ad, const auto&) {
    iron.manager->rewardedVideo = ad;
  });
  iron.Frame();
  iron.manager->ShowRewardAds();
  iron.Frame();
  EXPECT_EQ(iron.sink.Texts(), (Texts{"firebase:ad_rw_show",
                                      "gameanalytics:ad action=Show type=RewardedVideo network=admob placement="}));
  iron.sink.Clear();
  iron.ads.Close();
  iron.Frame(2);
  EXPECT_EQ(iron.sink.Texts(), (Texts{"firebase:ad_rw_watched",
                                      "gameanalytics:ad action=RewardReceived type=RewardedVideo network=admob placement="}));
  // No rewarded video is loaded by the manager, so none can be shown now.
  iron.sink.Clear();
  iron.manager->ShowRewardAds();
  iron.Frame();
  EXPECT_TRUE(iron.sink.events.empty());
}

}  // namespace
