/*
 * Runs IronSourceManager against the local ad network and checks its banner, interstitial and
 * rewarded video, with the events each sends to Firebase and GameAnalytics. The manager holds its
 * own interstitial and loads another after a close, while the rewarded video is kept ready by the
 * network itself once started with the app key. Each test asks for an ad, runs frames so the
 * answers arrive, clicks or closes on the network, and compares the sink's texts.
 */
#include "services/IronSourceManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/AdTestNetwork.h"

namespace {

using Texts = std::vector<std::string>;

// The key and service are set before the first frame, because the manager starts the network with
// them. After three frames the banner and the first interstitial are in.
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
  // Ten seconds of play at 60 frames a second, in which no full-screen ad may open by itself.
  iron.Frame(600);
  EXPECT_TRUE(iron.manager->networkStateTracking);
  EXPECT_TRUE(iron.ads.BannerShown());
  EXPECT_EQ(iron.ads.BannerWidth(), IronSourceManager::kBannerWidth);
  EXPECT_TRUE(iron.manager->CheckInterstitialAds());
  // The app key also serves as the unit id of the ads loaded here.
  EXPECT_EQ(iron.ads.UnitId(iron.manager->interstitial), "app-key-1");
  EXPECT_FALSE(iron.ads.Showing().has_value());
  EXPECT_EQ(iron.ads.InterstitialsShown() + iron.ads.RewardedShown(), 0);
  // Hiding and showing act at once, with no frame needed in between.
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
  // These frames carry the click and the close to the manager and bring in the next interstitial.
  iron.Frame(2);
  // Showing and clicking send three events each, one to Firebase and two to GameAnalytics. Closing
  // sends none.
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

// The network is started with the game's app key and from then on keeps a rewarded video
// of its own, which ShowRewardAds shows; once it closes, the network loads the next.
TEST(IronSource, ARewardedVideoThatGrantsItsRewardSendsWatchedAndARewardEventOnly) {
  IronSource iron;
  EXPECT_EQ(iron.ads.AppKey(), "app-key-1");
  const engine::AdHandle video = iron.ads.AvailableRewardedVideo();
  ASSERT_TRUE(video);
  EXPECT_EQ(iron.ads.UnitId(video), "app-key-1");
  // The second round shows the video that the network loaded by itself after the first one closed.
  for (int round = 0; round < 2; ++round) {
    iron.sink.Clear();
    iron.manager->ShowRewardAds();
    iron.Frame();
    ASSERT_TRUE(iron.ads.Showing().has_value()) << round;
    EXPECT_EQ(iron.ads.Showing()->format, engine::AdFormat::Rewarded);
    // Unlike an interstitial, a rewarded video sends no progression event, so there are two events
    // and not three.
    EXPECT_EQ(iron.sink.Texts(), (Texts{"firebase:ad_rw_show",
                                        "gameanalytics:ad action=Show type=RewardedVideo network=admob placement="}));
    iron.sink.Clear();
    // Closing the video here grants the reward, which is what produces the watched and
    // RewardReceived events.
    iron.ads.Close();
    iron.Frame(3);
    EXPECT_EQ(iron.sink.Texts(), (Texts{"firebase:ad_rw_watched",
                                        "gameanalytics:ad action=RewardReceived type=RewardedVideo network=admob placement="}));
    EXPECT_TRUE(iron.ads.AvailableRewardedVideo()) << "the next video is loaded, round " << round;
  }
  EXPECT_EQ(iron.ads.RewardedShown(), 2);
}

// Without a video ready (the network fills nothing) a request shows nothing and says nothing.
TEST(IronSource, NoRewardedVideoWhenTheNetworkHasNone) {
  // The fixture would load its ads in the constructor with the network filling, so the scene is
  // built by hand with a network that fails from the first load.
  engine::LocalAdService::Options options = InstantAds();
  options.mode = engine::LocalAdService::Mode::Fail;
  AdTestNetwork network(options);
  auto& manager = network.scene.CreateObject("IronSource").AddComponent<IronSourceManager>();
  manager.service = &network.ads;
  manager.YOUR_APP_KEY = "app-key-2";
  network.Frame(5);
  // The network did start with its key, so the absent video comes from the failed load and not
  // from a missing start.
  EXPECT_EQ(network.ads.AppKey(), "app-key-2");
  EXPECT_FALSE(network.ads.AvailableRewardedVideo());
  manager.ShowRewardAds();
  network.Frame(2);
  EXPECT_FALSE(network.ads.Showing().has_value());
  EXPECT_TRUE(network.sink.events.empty());
}

}  // namespace
