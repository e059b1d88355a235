/*
 * Runs GoogleAdmobManager against the local ad network and checks which ads it loads, shows and
 * reports. The fixture adds the manager to an AdTestNetwork, fills in its service and unit ids,
 * and runs three frames so that each test begins after the first loads were answered. Tests then
 * play the user by clicking and closing on the network, and run a frame so the manager hears of
 * it. They read the outcome from the manager's handles, the network's counters and the sink.
 */
#include "services/GoogleAdmobManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/AdTestNetwork.h"

namespace {

using Texts = std::vector<std::string>;
using engine::LocalAdService;

struct Admob : AdTestNetwork {
  // The options reach the network before the manager exists, so a failing or slow mode already
  // applies to the first loads.
  explicit Admob(LocalAdService::Options options = InstantAds(), bool testAds = true) : AdTestNetwork(options) {
    manager = &scene.CreateObject("Admob").AddComponent<GoogleAdmobManager>();
    // The service, the test switch and the ids must be set before the first frame, which starts
    // the manager and its loads.
    manager->service = &ads;
    manager->IsTestAD = testAds;
    manager->interID = "ca-app-pub-1111/2222";
    manager->rewardID = "ca-app-pub-1111/3333";
    manager->bannerID = "ca-app-pub-1111/4444";
    Frame(3);  // start, the network up, the first loads in
  }
  GoogleAdmobManager* manager = nullptr;
};

TEST(GoogleAdmob, StartsTheNetworkAndLoadsEachFormatFromItsUnit) {
  for (const bool testAds : {true, false}) {
    Admob admob(InstantAds(), testAds);
    GoogleAdmobManager& m = *admob.manager;
    ASSERT_TRUE(m.IsInterAdReady());
    ASSERT_TRUE(m.IsRewardAdReady());
    // With test ads on, the manager's built-in ids are used and the ones set by the fixture are
    // ignored.
    EXPECT_EQ(admob.ads.UnitId(m.interstitialAd), testAds ? GoogleAdmobManager::testInterID : "ca-app-pub-1111/2222");
    EXPECT_EQ(admob.ads.UnitId(m.rewardAd), testAds ? GoogleAdmobManager::testRewardID : "ca-app-pub-1111/3333");
    EXPECT_EQ(admob.ads.UnitId(m._bannerView), testAds ? GoogleAdmobManager::testBannerID : "ca-app-pub-1111/4444");
    EXPECT_TRUE(admob.ads.BannerShown());
    EXPECT_EQ(admob.ads.BannerWidth(), 468);
    EXPECT_EQ(admob.ads.BannerHeight(), 60);
    EXPECT_FALSE(admob.ads.Showing().has_value()) << "nothing asks for a full-screen ad at start";
  }
}

TEST(GoogleAdmob, AClosedInterstitialLoadsTheNextAndAShowDuringThatLoadDoesNothing) {
  Admob admob;
  GoogleAdmobManager& m = *admob.manager;
  m.ShowInterAd();
  admob.Frame();
  admob.ads.Click();
  admob.Frame();
  EXPECT_EQ(admob.sink.Texts(), (Texts{"firebase:ad_inter_shown", "firebase:ad_inter_click"}));
  // The next load takes its time from now on.
  admob.ads.SetMode(LocalAdService::Mode::Slow);
  // Kept to tell the old ad from whatever the manager holds after the close.
  const engine::AdHandle shown = m.interstitialAd;
  admob.ads.Close();
  admob.Frame();
  EXPECT_FALSE(m.interstitialAd) << "the shown ad is let go as the next load starts";
  EXPECT_NE(m.interstitialAd, shown);
  EXPECT_FALSE(m.IsInterAdReady());
  // A request made while loading is not remembered: the count of shown ads stays at 1 and no event
  // is added.
  m.ShowInterAd();
  admob.Frame();
  EXPECT_FALSE(admob.ads.Showing().has_value());
  EXPECT_EQ(admob.ads.InterstitialsShown(), 1);
  EXPECT_EQ(admob.sink.events.size(), 2u);
  // A rewarded ad still shows meanwhile, and reports its own events.
  m.ShowRewardedAd();
  admob.Frame();
  admob.ads.Click();
  // Click and close come without a frame between them; the next frame reports the click, and
  // closing logs no event of its own.
  admob.ads.Close();
  admob.Frame();
  EXPECT_EQ(admob.sink.Texts(),
            (Texts{"firebase:ad_inter_shown", "firebase:ad_inter_click", "firebase:ad_reward_shown", "firebase:ad_reward_click"}));
  EXPECT_FALSE(m.IsRewardAdReady()) << "its reload is under way";
}

TEST(GoogleAdmob, AFailedLoadIsNotTriedAgain) {
  Admob admob(InstantAds(LocalAdService::Mode::Fail));
  GoogleAdmobManager& m = *admob.manager;
  // 120 frames are two seconds of play, time in which a repeated load would show up.
  admob.Frame(120);
  EXPECT_FALSE(m.IsRewardAdReady());
  EXPECT_FALSE(m.IsInterAdReady());
  EXPECT_FALSE(admob.ads.BannerShown());
  // The network would fill now, but nothing asks it again.
  admob.ads.SetMode(LocalAdService::Mode::Fill);
  m.ShowRewardedAd();
  m.ShowInterAd();
  admob.Frame(120);
  EXPECT_FALSE(m.IsRewardAdReady());
  EXPECT_FALSE(admob.ads.Showing().has_value());
  EXPECT_EQ(admob.ads.LiveCount(), 1u) << "only the banner view, which failed to load";
  EXPECT_TRUE(admob.sink.events.empty());
}

TEST(GoogleAdmob, ANewBannerViewReplacesTheOldOne) {
  Admob admob;
  GoogleAdmobManager& m = *admob.manager;
  // The count is taken with one banner alive, so finding it unchanged after two more calls means
  // each new view replaced the one before.
  const std::size_t live = admob.ads.LiveCount();
  const engine::AdHandle first = m._bannerView;
  m.CreateBannerView();
  m.CreateBannerView();
  EXPECT_EQ(admob.ads.LiveCount(), live);
  EXPECT_NE(m._bannerView, first);
  // A handle whose ad was destroyed has no unit id any more.
  EXPECT_TRUE(admob.ads.UnitId(first).empty()) << "the first banner is gone";
}

TEST(GoogleAdmob, ALaterCopyStaysOutOfTheWay) {
  Admob admob;
  engine::GameObject& object = admob.scene.CreateObject("Admob2");
  auto& copy = object.AddComponent<GoogleAdmobManager>();
  // The copy has a working service, so a lack of one cannot explain why it loads nothing.
  copy.service = &admob.ads;
  const std::size_t live = admob.ads.LiveCount();
  // As many frames as the fixture's manager needed to load all its ads.
  admob.Frame(3);
  EXPECT_EQ(GoogleAdmobManager::Instance(), admob.manager);
  EXPECT_FALSE(object.activeSelf());
  EXPECT_EQ(admob.ads.LiveCount(), live) << "the copy loads nothing";
}

}  // namespace
