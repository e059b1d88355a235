// Headless play through the HUD's buttons: the greedy player, the seeded taps, the HUD in
// the summary line, and what an autoplayed hour leaves in the save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/Summary.h"
#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetEvents.h"
#include "game/GameFixture.h"
#include "road/RoadManager.h"
#include "road/SpecialBallControl.h"
#include "services/VelkGameCore.h"
#include "support/TestSupport.h"
#include "support/HeadlessPlay.h"
#include "support/Pinned.h"
#include "ui/UIButtonOffer.h"
#include "services/GoogleAdmobManager.h"
#include "ui/UIManager.h"
#include "ui/UIPopupBall.h"
#include "ui/UIUnlockButton.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;

using headless_play::Binary;
using headless_play::Play;

std::string Money(int amount) {
  std::string text = "$";
  text += VelkCore::VelkGameCore::ConvertLongNumToMoneyText(amount, 2);
  return text;
}

TEST(SplitMix64, GivesTheReferenceSequence) {
  SplitMix64 random(0);
  EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.Next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.Next(), 0x06C45D188009454Full);
  SplitMix64 units(7);
  for (int i = 0; i < 1000; ++i) {
    const float u = units.NextUnit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
}

TEST(CommandLine, ReadsThePlayOptions) {
  struct Case {
    std::vector<std::string> args;
    bool autoplay;
    double tapRate;
    std::uint64_t seed;
    bool dumpHud;
  };
  const Case cases[] = {
      {{}, false, 0.0, 1, false},
      {{"--autoplay", "greedy", "--dump-hud"}, true, 0.0, 1, true},
      {{"--tap-rate", "0"}, false, 0.0, 1, false},
      {{"--tap-rate", "2.5", "--seed", "0"}, false, 2.5, 0, false},
      {{"--tap-rate", "30", "--seed", "18446744073709551615"}, false, 30.0, 18446744073709551615ull, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto line = ParseCommandLine(c.args, &error);
    ASSERT_TRUE(line.has_value()) << error;
    EXPECT_EQ(line->autoplay, c.autoplay);
    EXPECT_EQ(line->tapRate, c.tapRate);
    EXPECT_EQ(line->seed, c.seed);
    EXPECT_EQ(line->dumpHud, c.dumpHud);
  }
}

// Each option that takes a file or a folder, word for word, with the value missing and
// with it empty.
TEST(CommandLine, RefusesAMissingOrEmptyPathInEachOptionsOwnWords) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--headless", "--report"}, "--report needs a CSV file to write"},
      {{"--headless", "--report", ""}, "--report needs a file name"},
      {{"--screenshot"}, "--screenshot needs a PNG file to write"},
      {{"--screenshot", ""}, "--screenshot needs a file name"},
      {{"--export-save"}, "--export-save needs a file"},
      {{"--export-save", ""}, "--export-save needs a file name"},
      {{"--import-save"}, "--import-save needs a file"},
      {{"--import-save", ""}, "--import-save needs a file name"},
      {{"--scene"}, "--scene needs a file"},
      {{"--touch-script"}, "--touch-script needs a file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, &error).has_value()) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// The game after its first frame, with a greedy player that has not looked yet.
class GreedyPlayer : public testing::Test {
 protected:
  TempDir dir;
  GameRun run{dir.Str()};
  UIManager& hud = *run.world.hud;
  RoadManager& road = *run.world.roads[0];
  GameManager& game = *run.world.gameManager;

  // One frame of play with the player's turn before it, the way the headless loop runs.
  void Frame(Autoplay& player, std::int64_t frame) {
    player.BeforeFrame(frame);
    run.scene->Tick(1.0 / 60.0);
  }
  int Money() const { return engine::PlayerPrefs::GetInt("Money", 0); }
  int Purchases() const { return road.addBallCount + road.addPinCount + road.mergeBallCount + road.expandTimes; }
};

TEST_F(GreedyPlayer, PressesTheCheapestButtonItCanAffordEveryHalfSecond) {
  Autoplay player(*run.scene, run.world, AutoplayOptions{true, 0.0, 1, false});
  for (std::int64_t f = 1; f < 30; ++f) Frame(player, f);
  EXPECT_EQ(player.Presses(), 0);
  EXPECT_EQ(Purchases(), 0);

  // A ball and a pin both cost $20 at first: a tie goes to the first of the row.
  ASSERT_EQ(hud._btnAddBall->_cost, 20);
  ASSERT_EQ(hud._btnAddPin->_cost, 20);
  int before = Money();
  player.BeforeFrame(30);
  EXPECT_EQ(road.addBallCount, 1);
  EXPECT_EQ(Purchases(), 1);
  EXPECT_EQ(Money(), before - 20);
  run.scene->Tick(1.0 / 60.0);

  for (std::int64_t f = 31; f < 60; ++f) Frame(player, f);
  EXPECT_EQ(player.Presses(), 1);
  // Now the second ball costs $40 and the first pin still $20.
  ASSERT_EQ(hud._btnAddBall->_cost, 40);
  before = Money();
  player.BeforeFrame(60);
  EXPECT_EQ(road.addPinCount, 1);
  EXPECT_EQ(Purchases(), 2);
  EXPECT_EQ(Money(), before - 20);
}

// Paying for the next map changes every other price (and pressing it again changes the
// road): nothing else is pressed on the same look.
TEST_F(GreedyPlayer, TheNextMapIsAPressOfItsOwn) {
  engine::PlayerPrefs::SetInt("Money", 8000000 + 50);
  run.Frames(1);
  ASSERT_TRUE(hud._btnNextmap->_btn->IsInteractable());
  ASSERT_TRUE(hud._btnAddBall->_btn->IsInteractable());
  Autoplay player(*run.scene, run.world, AutoplayOptions{true, 0.0, 1, false});
  player.BeforeFrame(30);
  EXPECT_EQ(game.PlayerSaveData.numMapUnlock, 2);
  EXPECT_EQ(game.currentMapId, 0);
  EXPECT_EQ(Money(), 50);
  EXPECT_EQ(Purchases(), 0);
  run.Frames(1);
  // Unlocked, the button costs nothing and takes the player there.
  player.BeforeFrame(60);
  EXPECT_EQ(game.currentMapId, 1);
  EXPECT_EQ(Purchases(), 0);
}

TEST_F(GreedyPlayer, ClosesTheNewBallPopupBeforeBuying) {
  ASSERT_NE(hud.popupBall, nullptr);
  ASSERT_NE(run.world.popupClose, nullptr);
  hud.popupBall->gameObject().SetActive(true);
  run.Frames(1);
  ASSERT_FALSE(hud._btnAddBall->_btn->IsInteractable()) << "the popup hides the action buttons";
  Autoplay player(*run.scene, run.world, AutoplayOptions{true, 0.0, 1, false});
  player.BeforeFrame(30);
  EXPECT_FALSE(hud.popupBall->IsActive());
  EXPECT_EQ(Purchases(), 1);
}

// The offers are presses like the others, one per look: the special ball as soon as its
// label price can be paid, then a rewarded offer whenever its ad is ready.
TEST_F(GreedyPlayer, TakesTheOffersOnePressAtATime) {
  UIButtonOffer& special = *hud._btnRwSpecialBall;
  UIButtonOffer& speed = *hud._btnRwSpeed;
  ASSERT_TRUE(special._btn->IsInteractable());
  const int price = special.specialBallprice;
  ASSERT_GT(price, 0);
  Autoplay player(*run.scene, run.world, AutoplayOptions{true, 0.0, 1, true});
  for (std::int64_t f = 1; f < 30; ++f) Frame(player, f);
  const int before = Money();
  player.BeforeFrame(30);
  EXPECT_TRUE(special.onSpecialBall);
  // Paid the label's price; the run's first share of its pay-out comes in at once.
  EXPECT_LT(Money(), before);
  EXPECT_GT(Money(), before - price);
  EXPECT_EQ(Purchases(), 0);
  run.scene->Tick(1.0 / 60.0);

  for (std::int64_t f = 31; f < 60; ++f) Frame(player, f);
  ASSERT_TRUE(GoogleAdmobManager::Instance()->IsRewardAdReady());
  player.BeforeFrame(60);
  EXPECT_TRUE(speed.onSpeedOffer);
  EXPECT_EQ(Purchases(), 0);
}

// The rewarded offers take turns, the one used least so far first: once the speed has had
// its turn, the extra ball goes before it even when both are ready.
TEST_F(GreedyPlayer, TakesTheRewardedOffersInTurn) {
  UIButtonOffer& speed = *hud._btnRwSpeed;
  speed.OfferLastTimes = 0.1f;
  Autoplay player(*run.scene, run.world, AutoplayOptions{true, 0.0, 1, true});
  const GoogleAdmobManager& ads = *GoogleAdmobManager::Instance();
  std::int64_t frame = 0;
  std::string taken;
  for (int look = 0; look < 4; ++look) {
    // Each look comes when the last offer is over, its ad closed and the next one loaded,
    // without money for the special ball.
    int waited = 0;
    do {
      engine::PlayerPrefs::SetInt("Money", 0);
      run.Frames(1);
      ++frame;
    } while (!(frame % 30 == 0 && ads.IsRewardAdReady() && speed._btn->IsInteractable()) && ++waited < 60 * 60);
    ASSERT_LT(waited, 60 * 60) << "look " << look;
    const std::size_t before = road.QueueBalls.size() + road.BallsOnMap().size();
    player.BeforeFrame(frame);
    if (speed.onSpeedOffer)
      taken += 's';
    else if (road.QueueBalls.size() + road.BallsOnMap().size() > before)
      taken += 'b';
    else
      taken += '-';
  }
  EXPECT_EQ(taken, "sbsb");
}

// Twenty minutes of greedy play with taps: popups, map switches, offers and tap speed-ups
// come and go, and at every frame the time scale is the product of the speed-ups that run
// (the end-of-road factor, 1 or 1.5, applied as the game applies it), no multiplier
// outlives its speed-up, and every offer is back within its time and a second.
#if PINSPIRAL_TESTS_SANITISED
// Some five times slower under the sanitisers: six minutes, by which time the counts below
// are already reached (the release build plays all twenty).
constexpr std::int64_t kGreedyMinutes = 6;
#else
constexpr std::int64_t kGreedyMinutes = 20;
#endif

TEST_F(GreedyPlayer, TwentyMinutesKeepTheTimeScaleAndTheOffersRight) {
  UIButtonOffer& speed = *hud._btnRwSpeed;
  UIButtonOffer& special = *hud._btnRwSpecialBall;
  Autoplay player(*run.scene, run.world, AutoplayOptions{true, 1.0, 7, true});
  const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * b; };
  const auto roadFactor = [&](float scale, float base) { return near(scale, base) || near(scale, 1.5f * base); };
  int popups = 0;
  int switches = 0;
  int speedRuns = 0;
  int specialRuns = 0;
  bool popupWas = false;
  int mapWas = game.currentMapId;
  std::int64_t speedDue = -1;
  std::int64_t specialDue = -1;
  int faults = 0;
  for (std::int64_t f = 1; f <= kGreedyMinutes * 60 * 60 && faults < 5; ++f) {
    const bool speedWas = speed.onSpeedOffer;
    const bool specialWas = special.onSpecialBall;
    Frame(player, f);
    const bool popup = hud.popupBall->IsActive();
    popups += popup && !popupWas;
    popupWas = popup;
    switches += game.currentMapId != mapWas;
    mapWas = game.currentMapId;
    if (speed.onSpeedOffer && !speedWas) {
      ++speedRuns;
      speedDue = f + static_cast<std::int64_t>((speed.OfferLastTimes + 1.0f) * 60.0f);
    }
    if (special.onSpecialBall && !specialWas) {
      ++specialRuns;
      const float laps = 2.0f * run.world.specialBall->CalculateTimeToFinishRoute();
      specialDue = f + static_cast<std::int64_t>((laps + special.OfferCoolDown + 1.0f) * 60.0f);
    }
    if (!speed.onSpeedOffer) speedDue = -1;
    if (!special.onSpecialBall) specialDue = -1;

    const RoadManager* current = game.RoadManager();
    const bool tap = current != nullptr && current->speedOn;
    const float offer = speed.onSpeedOffer ? game.speedOffer : 1.0f;
    const float scale = engine::Time::GetTimeScale();
    bool ok = game.speedOfferMultil == offer && (tap || game.speedTapMultil == 1.0f);
    // A running tap speed-up decays in its task and is applied at the next physics step.
    ok = ok && (tap ? scale <= game.speedTap * offer * 1.5f + 1e-4f : roadFactor(scale, offer));
    ok = ok && (speedDue < 0 || f <= speedDue) && (specialDue < 0 || f <= specialDue);
    if (!ok) {
      ++faults;
      ADD_FAILURE() << "frame " << f << ": time scale " << scale << ", offer " << game.speedOfferMultil << " (on "
                    << speed.onSpeedOffer << "), tap " << game.speedTapMultil << " (on " << tap << "), speed label "
                    << speed.txtBtn->GetText() << ", special label " << special.txtBtn->GetText();
    }
  }
  EXPECT_EQ(faults, 0);
  // The run went through what the checks are about.
  EXPECT_GE(popups, 3);
  EXPECT_GE(switches, 1);
  EXPECT_GE(speedRuns, 5);
  EXPECT_GE(specialRuns, 5);
}

// A window's start-up leaves the sounds and the other maps' ball meshes for the frames
// after the first (BuildOptions::deferUnseen): the same player then plays the same game.
TEST(DeferredStart, PlaysTheSameGameAsAStartThatMakesEverythingAtOnce) {
  const auto play = [](const BuildOptions& build) {
    TempDir dir;
    GameRun run{dir.Str(), std::nullopt, {}, build};
    Autoplay player(*run.scene, run.world, AutoplayOptions{true, 2.0, 7, true});
    constexpr std::int64_t kFrames = 5 * 60 * 60;
    for (std::int64_t f = 1; f <= kFrames; ++f) {
      player.BeforeFrame(f);
      run.scene->Tick(1.0 / 60.0);
    }
    return MakeSummary(run.world, static_cast<double>(kFrames) / 60.0, kFrames, true);
  };
  BuildOptions deferred;
  deferred.deferUnseen = true;
  const std::string atOnce = play(BuildOptions{});
  EXPECT_EQ(play(deferred), atOnce);
  EXPECT_NE(atOnce.find("\"add_ball\""), std::string::npos) << atOnce;
}

// Each tap is one frame down and lifted on the next, on the play area, at the rate asked.
TEST_F(GreedyPlayer, TapsThePlayAreaAwayFromTheButtons) {
  engine::Input& input = *run.world.input;
  const engine::WidgetEvents& widgets = *engine::WidgetEvents::Of(*run.scene);
  Autoplay player(*run.scene, run.world, AutoplayOptions{false, 12.0, 7});
  int began = 0;
  int ended = 0;
  bool downLastFrame = false;
  for (std::int64_t f = 1; f <= 601; ++f) {
    Frame(player, f);
    bool down = false;
    for (const engine::Touch& touch : input.Touches()) {
      if (touch.phase == engine::TouchPhase::Began) {
        ++began;
        down = true;
        EXPECT_FALSE(widgets.IsOverInteractable(touch.position)) << touch.position.x << ", " << touch.position.y;
        EXPECT_GE(touch.position.x, 0.0f);
        EXPECT_LT(touch.position.x, static_cast<float>(run.scene->screenWidth));
        EXPECT_GE(touch.position.y, 0.0f);
        EXPECT_LT(touch.position.y, static_cast<float>(run.scene->screenHeight));
      } else if (touch.phase == engine::TouchPhase::Ended) {
        ++ended;
        EXPECT_TRUE(downLastFrame);
      }
    }
    downLastFrame = down;
  }
  // Ten seconds at 12 a second, the first one a twelfth of a second in; the last lifts in
  // the extra frame.
  EXPECT_EQ(player.Taps(), 120);
  EXPECT_EQ(began, 120);
  EXPECT_EQ(ended, 120);
  EXPECT_EQ(player.Presses(), 0);
}

TEST(HeadlessHud, TheFirstFramesShowAFreshGame) {
  TempDir dir;
  const auto line = Play("--seconds 0.1 --dump-hud", dir);
  ASSERT_TRUE(line.contains("hud")) << line.dump();
  const auto& hud = line["hud"];
  EXPECT_EQ(hud["money"], Money(line["money"].get<int>()));
  EXPECT_EQ(line["money"], 120);
  for (const char* button : {"add_ball", "add_pin"}) {
    EXPECT_EQ(hud[button]["label"].get<std::string>().front(), '$') << button;
    EXPECT_TRUE(hud[button]["interactable"]) << button;
  }
  // One ball: nothing to merge, but the price shows.
  EXPECT_EQ(hud["merge"]["label"].get<std::string>().front(), '$');
  EXPECT_FALSE(hud["merge"]["interactable"]);
  EXPECT_EQ(hud["next_map"]["label"], "$8M");
  EXPECT_FALSE(hud["next_map"]["interactable"]);
  EXPECT_FALSE(hud["previous_map_visible"]);
  const auto& cells = hud["catalogue"];
  ASSERT_EQ(cells.size(), 8u);
  int income = 1;
  for (std::size_t i = 0; i < cells.size(); ++i, income *= 5) {
    EXPECT_EQ(cells[i]["level"], "Level " + std::to_string(i + 1));
    EXPECT_EQ(cells[i]["locked"], i > 0) << i;
    EXPECT_EQ(cells[i]["income"], VelkCore::VelkGameCore::ConvertLongNumToMoneyText(income, 2)) << i;
  }
  EXPECT_EQ(cells[0]["count"], "1");
  EXPECT_EQ(cells[0]["income"], "1");
  EXPECT_EQ(cells[2]["income"], "25");
  // Without the option the line keeps its usual members only.
  EXPECT_FALSE(Play("--seconds 0.1", dir).contains("hud"));
}

TEST(HeadlessHud, TheSameCommandLinePlaysTheSameGame) {
  TempDir a;
  TempDir b;
  const std::string args = "--seconds 300 --autoplay greedy --tap-rate 5 --seed 7 --dump-hud";
  const auto first = RunCommand(Binary() + " --headless " + args + " --data-dir " + a.Str());
  const auto second = RunCommand(Binary() + " --headless " + args + " --data-dir " + b.Str());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(ReadFile(a / "playerdata.json"), ReadFile(b / "playerdata.json"));
  EXPECT_EQ(ReadFile(a / "prefs.json"), ReadFile(b / "prefs.json"));
  EXPECT_GT(nlohmann::json::parse(first.out)["roads"][0]["add_ball"].get<int>(), 0);
}

// A tap speeds the whole game up for a moment, so a tapped minute pays more pin contacts.
TEST(HeadlessHud, TapsReachThePlayArea) {
  TempDir plain;
  TempDir tapped;
  const auto still = Play("--seconds 60", plain);
  const auto taps = Play("--seconds 60 --tap-rate 10 --seed 3", tapped);
  EXPECT_GT(taps["pin_contacts"].get<std::int64_t>(), still["pin_contacts"].get<std::int64_t>());
}

TEST(HeadlessHud, PlaysAlongsideATouchScript) {
  TempDir dir;
  testing_support::WriteFile(dir / "drag.txt", "0.5 down 0 100 400\n0.7 move 0 370 400\n2.0 up 0 370 400\n");
  const auto line =
      Play("--seconds 30 --autoplay greedy --tap-rate 2 --touch-script " + (dir / "drag.txt").string(), dir);
  EXPECT_GT(line["roads"][0]["add_ball"].get<int>(), 0) << line.dump();
}

const nlohmann::json& SavedRoad(const nlohmann::json& save, int map) {
  return save["roadsUnlock"][static_cast<std::size_t>(map)];
}

#if PINSPIRAL_TESTS_SANITISED
// Some five times slower under the sanitisers: the same play for a quarter of an hour (by
// then every map is open and every kind of purchase made) and a shorter run after it.
// The release build plays the pinned hour itself.
constexpr bool kPlaysThePinnedHour = false;
constexpr const char* kHourPlayed = "--seconds 900 --autoplay greedy --tap-rate 1 --seed 7 --dump-hud";
constexpr const char* kPlayAfter = "--seconds 120 --autoplay greedy --tap-rate 1 --seed 8";
#else
constexpr bool kPlaysThePinnedHour = true;
constexpr const char* kHourPlayed = "--seconds 3600 --autoplay greedy --tap-rate 1 --seed 7 --dump-hud";
constexpr const char* kPlayAfter = "--seconds 600 --autoplay greedy --tap-rate 1 --seed 8";
#endif

// The issue's own check: an hour of greedy play buys, merges and grows map 0's road, the
// save agrees with what the summary shows, and the next run goes on from there.
TEST(AutoplayedHour, BuysMergesExpandsAndTheNextRunGoesOn) {
  TempDir dir;
  // The same command line as the ARM cross-check's; its summary line is pinned.
  const auto played = testing_support::RunCommand(Binary() + " --headless " + kHourPlayed + " --data-dir " + dir.Str());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  if (kPlaysThePinnedHour) {
    EXPECT_TRUE(pinned::MatchesPinned("autoplayed-hour.txt", played.out));
  }
  const auto hour = nlohmann::json::parse(played.out);
  ASSERT_EQ(hour["roads"].size(), 3u);
  const auto& road = hour["roads"][0];
  EXPECT_GT(road["add_ball"].get<int>(), 0) << hour.dump();
  EXPECT_GT(road["add_pin"].get<int>(), 0) << hour.dump();
  EXPECT_GE(road["merge"].get<int>(), 1) << hour.dump();
  EXPECT_GE(road["expand"].get<int>(), 1) << hour.dump();
  EXPECT_EQ(hour["hud"]["money"], Money(hour["money"].get<int>()));

  // The save is written at every purchase, so for every unlocked map it holds exactly the
  // summary's counters, and every ball the player owns: on the road, in the queue, or one
  // of the three a running merge holds.
  const auto save = nlohmann::json::parse(ReadFile(dir / "playerdata.json"));
  EXPECT_EQ(save["numMapUnlock"], hour["maps_unlocked"]);
  const int unlocked = hour["maps_unlocked"].get<int>();
  for (int m = 0; m < unlocked; ++m) {
    SCOPED_TRACE(m);
    const auto& r = hour["roads"][static_cast<std::size_t>(m)];
    const auto& saved = SavedRoad(save, m);
    EXPECT_EQ(saved["numOfPin"], r["pins"]);
    EXPECT_EQ(saved["expendTimes"], r["expand"]);
    EXPECT_EQ(saved["addPinTimes"], r["add_pin"]);
    EXPECT_EQ(saved["addBallTimes"], r["add_ball"]);
    EXPECT_EQ(saved["mergeBallTimes"], r["merge"]);
    EXPECT_EQ(saved["ballLevelUnlock"], r["ball_level"]);
    const int seen = r["balls"].get<int>() + r["queued"].get<int>();
    const int savedBalls = static_cast<int>(saved["balls"].size());
    EXPECT_TRUE(savedBalls == seen || savedBalls == seen + 3) << "saved " << savedBalls << ", seen " << seen;
  }

  // A restart restores every saved road and keeps the money.
  const auto restart = Play("--seconds 0.5", dir);
  EXPECT_GE(restart["money"].get<int>(), hour["money"].get<int>());
  EXPECT_EQ(restart["maps_unlocked"], hour["maps_unlocked"]);
  for (int m = 0; m < unlocked; ++m) {
    SCOPED_TRACE(m);
    const auto& again = restart["roads"][static_cast<std::size_t>(m)];
    const auto& saved = SavedRoad(save, m);
    EXPECT_EQ(again["balls"].get<int>() + again["queued"].get<int>(), static_cast<int>(saved["balls"].size()));
    EXPECT_EQ(again["pins"], saved["numOfPin"]);
    EXPECT_EQ(again["expand"], saved["expendTimes"]);
    EXPECT_EQ(again["add_ball"], saved["addBallTimes"]);
    EXPECT_EQ(again["add_pin"], saved["addPinTimes"]);
    EXPECT_EQ(again["merge"], saved["mergeBallTimes"]);
    EXPECT_EQ(again["ball_level"], saved["ballLevelUnlock"]);
  }

  // And greedy play goes on from those counters, not from fresh roads' (after an hour
  // there may be nothing left to buy: then it only keeps what it has).
  const auto more = Play(kPlayAfter, dir);
  const auto total = [](const nlohmann::json& line) {
    int sum = 0;
    for (const auto& r : line["roads"])
      sum += r["add_ball"].get<int>() + r["add_pin"].get<int>() + r["merge"].get<int>() + r["expand"].get<int>();
    return sum;
  };
  EXPECT_GE(total(more), total(restart));
  for (std::size_t m = 0; m < 3; ++m) {
    EXPECT_GE(more["roads"][m]["add_ball"].get<int>(), restart["roads"][m]["add_ball"].get<int>());
    EXPECT_GE(more["roads"][m]["pins"].get<int>(), restart["roads"][m]["pins"].get<int>());
    EXPECT_GE(more["roads"][m]["expand"].get<int>(), restart["roads"][m]["expand"].get<int>());
  }
}

}  // namespace
