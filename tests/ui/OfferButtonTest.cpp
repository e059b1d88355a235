// The offer buttons on the real scene: the speed offer on real time, the special ball's
// run, payout and cooldown, the extra ball of the highest level, the presses without a
// ready ad or on a full road, and the analytics each press reports.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/CountingAllocator.h"
#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/LocalAdService.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Trail.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetEvents.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "road/SpecialBallControl.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GoogleAdmobManager.h"
#include "services/VelkGameCore.h"
#include "support/InstantAds.h"
#include "support/TestSupport.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIPopupBall.h"

namespace {

using testing_support::TempDir;

// The game as the real scene builds it, on the local ad network answering at once: its
// rewarded ad loads (fill) or fails to (fail) without waiting out a delay, so a run
// repeats exactly. Settle lets every answer due reach the game.
class GameOnLocalAds : public GameRun {
 public:
  explicit GameOnLocalAds(const std::string& dataDir)
      : GameRun(dataDir, std::nullopt, [](engine::Scene& s) {
          s.AddService<engine::LocalAdService>(s.AddService<engine::MainThreadQueue>(), testing_support::InstantAds());
        }),
        ads(scene->GetService<engine::LocalAdService>()) {
    Settle();
  }

  // An answer can lead to a further request (initialised, then loaded).
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      ads->WaitIdle();
      Frames(1);
    }
  }

  engine::LocalAdService* ads = nullptr;
};

class RecordingSink : public engine::AnalyticsSink {
 public:
  std::vector<std::string> events;
  void Log(std::string_view service, std::string_view name, const std::vector<engine::AnalyticsParam>&) override {
    if (service == "firebase") events.emplace_back(name);
  }
  std::int64_t EventCount() const override { return static_cast<std::int64_t>(events.size()); }
};

class OfferTest : public testing::Test {
 protected:
  TempDir dir;
  GameOnLocalAds run{dir.Str()};
  GameManager& game = *run.world.gameManager;
  UIManager& hud = *run.world.hud;
  RoadManager& road0 = *run.world.roads[0];
  UIButtonOffer& extra = *hud._btnRwExtraBall;
  UIButtonOffer& speed = *hud._btnRwSpeed;
  UIButtonOffer& special = *hud._btnRwSpecialBall;
  engine::LocalAdService& ads = *run.ads;

  static void SetMoney(int money) { engine::PlayerPrefs::SetInt("Money", money); }
  static int Money() { return engine::PlayerPrefs::GetInt("Money", 0); }
  static const std::string& Label(const UIButtonOffer& offer) { return offer.txtBtn->GetText(); }
  static std::string MoneyLabel(int amount) {
    return std::string("$").append(VelkCore::VelkGameCore::ConvertLongNumToMoneyText(amount, 2));
  }
  std::int64_t AdsShown() const { return ads.RewardedShown(); }
  // From now on the rewarded ad fails to load: the one loaded is replaced by none.
  void NoRewardedAd() {
    ads.SetMode(engine::LocalAdService::Mode::Fail);
    GoogleAdmobManager::Instance()->LoadRewardedAd();
    run.Settle();
  }
  bool TrailShown(const BallControl* ball) const { return ball->_vfxTrail->gameObject().activeSelf(); }
  bool AllTrails(bool shown) const {
    for (const BallControl* ball : road0.BallsOnMap())
      if (TrailShown(ball) != shown) return false;
    return !road0.BallsOnMap().empty();
  }
  // Frames until done() holds, at most limit; gives the count.
  template <class Done>
  int FramesUntil(Done done, int limit) {
    int frames = 0;
    while (!done() && frames < limit) {
      run.Frames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(OfferTest, SpeedOfferLastsItsRealSecondsAtTimeScaleThreeAndCountsDown) {
  ASSERT_TRUE(GoogleAdmobManager::Instance()->IsRewardAdReady());
  game.speedOffer = 3.0f;
  ASSERT_FLOAT_EQ(speed.OfferLastTimes, 30.0f);
  speed._btn->Click();
  EXPECT_EQ(AdsShown(), 1);
  EXPECT_TRUE(speed.onSpeedOffer);
  EXPECT_TRUE(hud.IsSpeedOfferOn());
  EXPECT_FALSE(speed._btn->interactable);
  EXPECT_FLOAT_EQ(engine::Time::GetTimeScale(), 3.0f);
  EXPECT_TRUE(AllTrails(true));

  // The press counted one frame; 29 more leave 29.5 seconds.
  run.Frames(29);
  EXPECT_EQ(Label(speed), "00 : 29");
  const double scaledStart = engine::Time::TimeSinceStart();
  const int frames = 30 + FramesUntil([&] { return !speed.onSpeedOffer; }, 60 * 60);
  EXPECT_NEAR(frames / 60.0, 30.0, 0.1) << "real seconds, in frames of 1/60";
  EXPECT_GT(engine::Time::TimeSinceStart() - scaledStart, 80.0) << "scaled time ran three times as fast";
  EXPECT_EQ(Label(speed), "SPEED");
  EXPECT_TRUE(speed._btn->interactable);
  EXPECT_FLOAT_EQ(game.speedOfferMultil, 1.0f);
  EXPECT_FLOAT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_TRUE(AllTrails(false));
}

TEST_F(OfferTest, TrailsStayOnWhenTheTapSpeedUpOutlastsTheOffer) {
  speed.OfferLastTimes = 1.0f;
  speed._btn->Click();
  // The video covers the screen until the player closes it.
  ASSERT_TRUE(ads.Showing().has_value());
  ads.Close();
  run.Settle();
  run.Frames(50);
  ASSERT_TRUE(speed.onSpeedOffer);
  // A tap on the play area a few frames before the offer ends.
  const glm::vec2 playArea{270.0f, 480.0f};
  ASSERT_FALSE(engine::WidgetEvents::Of(*run.scene)->IsOverInteractable(playArea));
  run.world.input->PressFinger(3, playArea);
  run.Frames(1);
  run.world.input->ReleaseFinger(3, playArea);
  ASSERT_TRUE(road0.speedOn);
  FramesUntil([&] { return !speed.onSpeedOffer; }, 60);
  ASSERT_FALSE(speed.onSpeedOffer);
  ASSERT_TRUE(road0.speedOn);
  EXPECT_TRUE(AllTrails(true));
  // The tap speed-up switches them off at its own end.
  FramesUntil([&] { return !road0.speedOn; }, 600);
  EXPECT_TRUE(AllTrails(false));
}

TEST_F(OfferTest, SpecialBallRunsTwoLapsPayingEqualSharesThenCoolsDown) {
  const int price = special.specialBallprice;
  ASSERT_GT(price, 0);
  EXPECT_EQ(special.txtPrice->GetText(), std::string("$").append(std::to_string(price)));
  SetMoney(price);
  run.Frames(1);
  ASSERT_TRUE(special._btn->interactable);
  SpecialBallControl& ball = *run.world.specialBall;

  // Money comes from pin contacts too (one per contact for map 0's level-1 balls).
  auto specialShare = [&](int moneyBefore, std::int64_t contactsBefore) {
    return static_cast<std::int64_t>(Money() - moneyBefore) - (game.pinContactCount - contactsBefore);
  };
  int money = Money();
  std::int64_t contacts = game.pinContactCount;
  special._btn->Click();
  ASSERT_TRUE(special.onSpecialBall);
  EXPECT_TRUE(ball.gameObject().activeSelf());
  EXPECT_FALSE(special._btn->interactable);
  const float laps = 2.0f * ball.CalculateTimeToFinishRoute();
  ASSERT_GT(laps, 1.0f);
  // The first share is paid in the press itself, with the price taken.
  const std::int64_t share = specialShare(money, contacts) + price;
  EXPECT_EQ(share,
            static_cast<std::int64_t>(std::ceil(engine::Time::DeltaTime() * 2.0f * static_cast<float>(price) / laps)));

  std::int64_t paid = share;
  int frames = 0;
  bool equalShares = true;
  bool clipped = false;  // the one share that completes twice the price may be smaller
  while (ball.gameObject().activeSelf() && frames < 60 * 120) {
    money = Money();
    contacts = game.pinContactCount;
    run.Frames(1);
    ++frames;
    const std::int64_t got = specialShare(money, contacts);
    if (got != 0 && got != share) {
      if (clipped || got > share) equalShares = false;
      clipped = true;
    }
    if (clipped && got == share) equalShares = false;
    paid += got;
  }
  EXPECT_TRUE(equalShares);
  EXPECT_NEAR(frames, laps * 60.0f, 3.0f);
  // Twice the price in all, not a unit a frame however small the price.
  EXPECT_EQ(paid, 2 * static_cast<std::int64_t>(price));
  EXPECT_FALSE(ball.gameObject().activeSelf());

  // The cooldown: OfferCoolDown real seconds, counting down, then "OFFER".
  ASSERT_TRUE(special.onSpecialBall);
  run.Frames(1);
  EXPECT_EQ(Label(special), "00 : 59");
  EXPECT_FALSE(special._btn->interactable);
  const int cooldown = 1 + FramesUntil([&] { return !special.onSpecialBall; }, 120 * 60);
  EXPECT_NEAR(cooldown, special.OfferCoolDown * 60.0f, 2.0f);
  EXPECT_EQ(Label(special), "OFFER");
  EXPECT_TRUE(special._btn->interactable);
}

// The label, the charge and the ride's pay-out are one figure, the road's special price:
// the label follows the road as it grows and across a map switch.
TEST_F(OfferTest, SpecialBallLabelChargeAndPayOutAreOneFigure) {
  const int first = special.specialBallprice;
  road0.AddPin();
  road0.AddPin();
  const int price = road0.CalcSpecialPrice();
  ASSERT_GT(price, first);
  run.Frames(1);
  EXPECT_EQ(special.specialBallprice, price);
  EXPECT_EQ(special.txtPrice->GetText(), MoneyLabel(price));

  // Short of it the button is grey, and nothing happens when the click comes from code.
  SetMoney(0);
  run.Frames(1);
  EXPECT_FALSE(special._btn->interactable);
  SetMoney(price - 1);
  special.OnClickSpecialBallButton();
  EXPECT_FALSE(special.onSpecialBall);
  EXPECT_EQ(Money(), price - 1);

  SetMoney(price);
  run.Frames(1);
  ASSERT_TRUE(special._btn->interactable);
  const int before = Money();
  const std::int64_t contactsBefore = game.pinContactCount;
  special._btn->Click();
  ASSERT_TRUE(special.onSpecialBall);
  FramesUntil([&] { return !run.world.specialBall->gameObject().activeSelf(); }, 60 * 120);
  ASSERT_FALSE(run.world.specialBall->gameObject().activeSelf());
  run.Frames(2);
  // Paid the price once, got twice it back (pin contacts pay a unit each on map 0).
  const std::int64_t contacts = game.pinContactCount - contactsBefore;
  EXPECT_EQ(static_cast<std::int64_t>(Money()) - before - contacts, static_cast<std::int64_t>(price));

  // Another map, another road: its price is on the label at once.
  game.ChangeMap(+1);  // unlocks
  game.ChangeMap(+1);  // switches
  ASSERT_EQ(game.currentMapId, 1);
  const int mapPrice = run.world.roads[1]->CalcSpecialPrice();
  ASSERT_NE(mapPrice, road0.CalcSpecialPrice());
  EXPECT_EQ(special.specialBallprice, mapPrice);
  EXPECT_EQ(special.txtPrice->GetText(), MoneyLabel(mapPrice));
}

// The price can move after the label was drawn and before the click comes (a ball that
// joins the road in a frame's tasks, a pin): the click charges the figure on the label
// the player pressed, and the ride pays back twice that figure.
TEST_F(OfferTest, SpecialBallChargesTheLabelItWasPressedOnWhenThePriceMovedSince) {
  SetMoney(1000000);
  run.Frames(1);
  const int shown = special.specialBallprice;
  const std::string label = special.txtPrice->GetText();
  ASSERT_EQ(label, MoneyLabel(shown));
  road0.AddPin();
  road0.AddPin();
  ASSERT_GT(road0.CalcSpecialPrice(), shown);
  const int before = Money();
  const std::int64_t contactsBefore = game.pinContactCount;
  const std::int64_t chargedBefore = game.moneyFlows.charged;
  special._btn->Click();
  ASSERT_TRUE(special.onSpecialBall);
  EXPECT_EQ(game.moneyFlows.charged - chargedBefore, shown) << "pressed on " << label;
  FramesUntil([&] { return !run.world.specialBall->gameObject().activeSelf(); }, 60 * 120);
  ASSERT_FALSE(run.world.specialBall->gameObject().activeSelf());
  run.Frames(2);
  const std::int64_t contacts = game.pinContactCount - contactsBefore;
  EXPECT_EQ(static_cast<std::int64_t>(Money()) - before - contacts, static_cast<std::int64_t>(shown));
  // Then the label catches up with the road.
  EXPECT_EQ(special.txtPrice->GetText(), MoneyLabel(road0.CalcSpecialPrice()));
}

// The new-ball popup hides the button group, offers and all: a running offer still runs
// out, pays what it owes and comes back ready within its time and a second.
TEST_F(OfferTest, OffersRunOutWhileThePopupHidesThem) {
  SetMoney(special.specialBallprice);
  run.Frames(1);
  speed._btn->Click();
  ads.Close();
  run.Settle();
  const int price = special.specialBallprice;
  int money = Money();
  std::int64_t contacts = game.pinContactCount;
  special._btn->Click();
  ASSERT_TRUE(speed.onSpeedOffer);
  ASSERT_TRUE(special.onSpecialBall);
  const float laps = 2.0f * run.world.specialBall->CalculateTimeToFinishRoute();
  ASSERT_GT(laps, 1.0f);
  std::int64_t paid = static_cast<std::int64_t>(Money() - money) - (game.pinContactCount - contacts) + price;

  hud.popupBall->gameObject().SetActive(true);
  ASSERT_FALSE(hud.buttonGroup->activeSelf());
  // The speed runs on real time; the ride on scaled time, at least as fast.
  const int speedLimit = static_cast<int>((speed.OfferLastTimes + 1.0f) * 60.0f);
  const int specialLimit = static_cast<int>((laps + special.OfferCoolDown + 1.0f) * 60.0f);
  int frame = 0;
  int speedEnded = -1;
  int specialEnded = -1;
  while (frame < specialLimit && (speedEnded < 0 || specialEnded < 0)) {
    money = Money();
    contacts = game.pinContactCount;
    run.Frames(1);
    ++frame;
    if (run.world.specialBall->gameObject().activeSelf() || paid < 2 * static_cast<std::int64_t>(price))
      paid += static_cast<std::int64_t>(Money() - money) - (game.pinContactCount - contacts);
    if (speedEnded < 0 && !speed.onSpeedOffer) {
      speedEnded = frame;
      EXPECT_EQ(game.speedOfferMultil, 1.0f);
      EXPECT_EQ(engine::Time::GetTimeScale(), game.CurrentMultil());
      EXPECT_EQ(Label(speed), "SPEED");
      EXPECT_TRUE(speed._btn->interactable);
    }
    if (specialEnded < 0 && !special.onSpecialBall) specialEnded = frame;
  }
  EXPECT_GE(speedEnded, 0) << "the speed offer never ended";
  EXPECT_LE(speedEnded, speedLimit);
  EXPECT_GE(specialEnded, 0) << "the special ball never cooled down";
  EXPECT_EQ(paid, 2 * static_cast<std::int64_t>(price));
  EXPECT_EQ(Label(special), "OFFER");
  EXPECT_TRUE(special._btn->interactable);
  EXPECT_LT(engine::Time::GetTimeScale(), game.speedOffer);

  hud.popupBall->Close();
  EXPECT_TRUE(speed._btn->IsInteractable());
  EXPECT_TRUE(special._btn->IsInteractable());
}

// A map switch while the speed offer runs keeps its speed, and the offer still ends.
TEST_F(OfferTest, AMapSwitchKeepsTheRunningSpeedOffer) {
  speed._btn->Click();
  ads.Close();
  run.Settle();
  run.Frames(10);
  ASSERT_TRUE(speed.onSpeedOffer);
  game.ChangeMap(+1);  // unlocks
  game.ChangeMap(+1);  // switches
  ASSERT_EQ(game.currentMapId, 1);
  EXPECT_EQ(engine::Time::GetTimeScale(), game.CurrentMultil());
  EXPECT_GE(engine::Time::GetTimeScale(), game.speedOffer);
  FramesUntil([&] { return !speed.onSpeedOffer; }, static_cast<int>((speed.OfferLastTimes + 1.0f) * 60.0f));
  EXPECT_FALSE(speed.onSpeedOffer);
  EXPECT_EQ(Label(speed), "SPEED");
  EXPECT_EQ(engine::Time::GetTimeScale(), game.CurrentMultil());
  EXPECT_LT(engine::Time::GetTimeScale(), game.speedOffer);
}

TEST_F(OfferTest, SpecialIconFollowsTheMap) {
  EXPECT_EQ(special.ImgSpecialBall->sprite, special.SpriteSpecialBalls[0]);
  game.ChangeMap(+1);  // unlocks
  game.ChangeMap(+1);  // switches
  ASSERT_EQ(game.currentMapId, 1);
  EXPECT_EQ(special.ImgSpecialBall->sprite, special.SpriteSpecialBalls[1]);
}

TEST_F(OfferTest, ExtraBallGivesTheHighestUnlockedLevel) {
  road0.BallLevel = 4;
  run.Frames(1);  // the catalogue follows the road every frame
  UIManager::_OnUpdateOfferButon.Invoke();
  EXPECT_EQ(extra.ballOfferAnim->CurrentState(), "Ball0_5");
  run.Frames(1);
  EXPECT_EQ(extra.ballOfferAnim->gameObject().GetComponent<engine::Image>()->sprite, "ball_0_5");

  const std::size_t queued = road0.QueueBalls.size();
  extra._btn->Click();
  EXPECT_EQ(AdsShown(), 1);
  ASSERT_EQ(road0.QueueBalls.size(), queued + 1);
  const BallModel& given = road0.QueueBalls.back()->GetBallModel();
  EXPECT_EQ(given.Map, 0);
  EXPECT_EQ(static_cast<int>(given.BType), 4);
  EXPECT_TRUE(extra._btn->interactable);
}

TEST_F(OfferTest, WithoutAReadyAdThePressShowsTheMessageAndGrantsNothing) {
  NoRewardedAd();
  ASSERT_FALSE(GoogleAdmobManager::Instance()->IsRewardAdReady());
  for (UIButtonOffer* offer : {&extra, &speed}) {
    hud.txtAdsNotReady->gameObject().SetActive(false);
    const std::size_t queued = road0.QueueBalls.size();
    offer->_btn->Click();
    EXPECT_TRUE(hud.txtAdsNotReady->gameObject().activeSelf());
    EXPECT_EQ(road0.QueueBalls.size(), queued);
    EXPECT_FALSE(speed.onSpeedOffer);
    EXPECT_FLOAT_EQ(game.speedOfferMultil, 1.0f);
    EXPECT_EQ(AdsShown(), 0);
  }
  run.Frames(150);
  EXPECT_FALSE(hud.txtAdsNotReady->gameObject().activeSelf());
}

TEST_F(OfferTest, OnAFullRoadTheExtraBallShowsNoAdAndSaysWhy) {
  while (!road0.IsMaxBall()) road0.AddBallToQueueList(road0._ballModelToAdd, nullptr, false);
  const std::size_t queued = road0.QueueBalls.size();
  extra._btn->Click();
  EXPECT_EQ(AdsShown(), 0);
  EXPECT_EQ(road0.QueueBalls.size(), queued);
  EXPECT_TRUE(hud.txtRoadFull->gameObject().activeSelf());
  EXPECT_FALSE(hud.txtAdsNotReady->gameObject().activeSelf());
  run.Frames(150);
  EXPECT_FALSE(hud.txtRoadFull->gameObject().activeSelf());
}

TEST_F(OfferTest, EachPressReportsItsEvent) {
  struct Case {
    const char* name;
    const char* event;
  };
  constexpr Case kEvents[] = {{"special", "buy_special_ball"},
                              {"offer", "click_offer"},
                              {"speed", "click_speed_up"},
                              {"Special", ""},
                              {"", ""},
                              {"speed_up", ""}};
  for (const Case& c : kEvents) EXPECT_EQ(UIManager::TrackedEventName(c.name), c.event) << c.name;

  RecordingSink sink;
  FireBaseAnalyticsManager& analytics = *FireBaseAnalyticsManager::Instance();
  engine::AnalyticsSink* sceneSink = std::exchange(analytics.sink, &sink);
  SetMoney(special.specialBallprice);
  run.Frames(1);
  extra._btn->Click();
  speed._btn->Click();
  special._btn->Click();
  hud.ButtonEventTracking("unknown");
  EXPECT_EQ(sink.events, (std::vector<std::string>{"click_offer", "click_speed_up", "buy_special_ball"}));
  analytics.sink = sceneSink;
}

TEST(OfferSteadyFrame, RunningCountdownsAllocateNothing) {
  if (!counting_allocator::Enabled()) GTEST_SKIP() << "allocations are counted in builds without the address sanitiser";
  counting_allocator::CountThisThread();
  TempDir dir;
  GameOnLocalAds run(dir.Str());
  UIManager& hud = *run.world.hud;
  hud._btnRwSpeed->OfferLastTimes = 1000.0f;
  hud._btnRwSpecialBall->OfferCoolDown = 1000.0f;
  engine::PlayerPrefs::SetInt("Money", hud._btnRwSpecialBall->specialBallprice);
  run.Frames(1);
  hud._btnRwSpeed->_btn->Click();
  hud._btnRwSpecialBall->_btn->Click();
  ASSERT_TRUE(hud._btnRwSpeed->onSpeedOffer);
  ASSERT_TRUE(hud._btnRwSpecialBall->onSpecialBall);
  // Past the special ball's run, into its cooldown, and past the tallies' first growth.
  run.Frames(3 * 60 * 60);
  run.storage->Writer().Flush();
  const std::uint64_t before = counting_allocator::Allocations();
  run.Frames(60 * 60);
  EXPECT_EQ(counting_allocator::Allocations() - before, 0u) << "heap allocations in a minute of countdowns";
  EXPECT_TRUE(hud._btnRwSpeed->onSpeedOffer);
  EXPECT_TRUE(hud._btnRwSpecialBall->onSpecialBall);
}

}  // namespace
