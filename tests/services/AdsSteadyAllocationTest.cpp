// Ads and analytics touch no heap on the game thread once warm: interstitials and
// rewarded ads load, open, are clicked and close, on screen and off, over and over,
// while every event is logged to the analytics file.
#include <gtest/gtest.h>

#include "bench/CountingAllocator.h"
#include "engine/platform/LocalAnalyticsSink.h"
#include "game/AdOverlaySetup.h"
#include "services/AdTestNetwork.h"
#include "services/GoogleAdmobManager.h"
#include "services/IronSourceManager.h"
#include "support/TestSupport.h"

namespace {

TEST(SteadyFrameWithAds, LoadingShowingClosingAndLoggingAllocateNothing) {
  if (!counting_allocator::Enabled()) GTEST_SKIP() << "allocations are counted in builds without the address sanitiser";
  counting_allocator::CountThisThread();
  testing_support::TempDir dir;
  engine::LocalAdService::Options options = InstantAds();
  options.autoCloseSeconds = 0.1;  // six frames of play
  AdTestNetwork network(options);
  engine::LocalAnalyticsSink sink(dir.Str());
  network.firebase->sink = &sink;
  network.ga->sink = &sink;
  auto& admob = network.scene.CreateObject("Admob").AddComponent<GoogleAdmobManager>();
  admob.service = &network.ads;
  auto& iron = network.scene.CreateObject("IronSource").AddComponent<IronSourceManager>();
  iron.service = &network.ads;
  iron.YOUR_APP_KEY = "app-key";
  BuildAdOverlay(network.scene, network.ads);

  // Each round: an interstitial and a rewarded ad, each clicked, then closed by the
  // network after its time on screen; the second network's interstitial and rewarded
  // video too.
  auto rounds = [&](int count) {
    for (int i = 0; i < count; ++i) {
      admob.ShowInterAd();
      network.Frame(2);
      network.ads.Click();
      while (network.ads.Showing()) network.Frame();
      network.Frame(2);
      admob.ShowRewardedAd();
      network.Frame(2);
      network.ads.Click();
      while (network.ads.Showing()) network.Frame();
      network.Frame(2);
      iron.ShowInterstitialAds();
      while (network.ads.Showing()) network.Frame();
      network.Frame(2);
      iron.ShowRewardAds();
      while (network.ads.Showing()) network.Frame();
      network.Frame(2);
    }
  };
  network.Frame(3);
  rounds(3);
  sink.Flush();
  const std::int64_t events = sink.EventCount();
  const std::uint64_t before = counting_allocator::Allocations();
  rounds(5);
  const std::uint64_t made = counting_allocator::Allocations() - before;
  EXPECT_EQ(network.ads.InterstitialsShown(), 16);
  EXPECT_EQ(network.ads.RewardedShown(), 16);
  EXPECT_EQ(sink.EventCount() - events, 5 * (2 + 2 + 3 + 4))
      << "shown and clicked twice, and the second network's three and four";
  EXPECT_EQ(made, 0u) << "heap allocations on the game thread in five rounds of ads";
}

}  // namespace
