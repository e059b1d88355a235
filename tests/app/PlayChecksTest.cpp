// The play checks: quiet play and fair purchases break none of them, and each kind of
// fault they stand for, put into a running game by hand, is reported under its name. The
// random player finds the widgets a finger could press and presses them through input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlayChecks.h"
#include "app/RandomPlay.h"
#include "core/GameManager.h"
#include "engine/base/BuildConfig.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetEvents.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "support/HeadlessPlay.h"
#include "support/TestSupport.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kFinger = 77;

// The game after its first frames, with the checks added as a run of the random player
// adds them.
struct CheckedGame {
  TempDir dir;
  GameRun run{dir.Str()};
  PlayChecker& checker = run.scene->AddService<PlayChecker>(*run.scene, run.world);
  UIManager& hud = *run.world.hud;
  RoadManager& road = *run.world.roads[0];

  CheckedGame() { run.Frames(2); }

  std::vector<std::string> BrokenChecks() const {
    std::vector<std::string> names;
    for (const auto& [name, found] : checker.Breaks()) names.push_back(name);
    return names;
  }
  // A tap with a finger on the middle of a button, lifted a frame later, as the random
  // player does it (the checker hears the label as the finger lifts).
  void Tap(engine::Button& button, const std::string& label) {
    engine::Rect rect;
    ASSERT_TRUE(engine::ScreenRectOf(button.gameObject(), *engine::FindCanvas(button.gameObject()), rect));
    run.world.input->PressFinger(kFinger, rect.Center());
    run.Frames(1);
    run.world.input->ReleaseFinger(kFinger, rect.Center());
    checker.NoteRelease(&button, label, nullptr);
    run.Frames(1);
  }
};

TEST(PlayChecks, QuietPlayAndFairPurchasesBreakNothing) {
  CheckedGame game;
  game.run.Frames(60 * 20);
  EXPECT_EQ(game.BrokenChecks(), std::vector<std::string>{});
  // How soon the catalogue shows a bought ball is the seeds' to check.
  auto without = [](std::vector<std::string> names) {
    std::erase(names, std::string(play_check::kCatalogueCounts));
    return names;
  };
  // Money set by hand is a move of its own: exactly one report, then fair play again.
  engine::PlayerPrefs::SetInt("Money", 100000);
  game.run.Frames(2);
  const std::string label = game.hud._btnAddBall->_costToUnlock->GetText();
  game.Tap(*game.hud._btnAddBall->_btn, label);
  EXPECT_EQ(game.road.addBallCount, 1);
  game.run.Frames(60 * 10);
  EXPECT_EQ(without(game.BrokenChecks()), std::vector<std::string>{play_check::kMoneySource});
  EXPECT_EQ(game.checker.Breaks().at(play_check::kMoneySource).count, 1);
  EXPECT_GT(game.checker.Steps(), 1000);
}

TEST(PlayChecks, EachFaultIsReportedUnderItsName) {
  struct Case {
    const char* check;
    std::function<void(CheckedGame&)> fault;
    bool everyFrame = false;  // the fault is made again each frame (the HUD would mend it)
  };
  const Case cases[] = {
      {play_check::kMoneySource,
       [](CheckedGame&) { engine::PlayerPrefs::SetInt("Money", engine::PlayerPrefs::GetInt("Money", 0) + 7); }},
      {play_check::kBallPlaces, [](CheckedGame& g) { g.road._ballsOnMap.push_back(g.road._ballsOnMap.front()); }},
      {play_check::kBallCount, [](CheckedGame& g) { ++g.road.addBallCount; }},
      {play_check::kTimeScale, [](CheckedGame&) { engine::Time::SetTimeScale(2.0f); }},
      {play_check::kTimeScale, [](CheckedGame& g) { g.run.world.gameManager->speedTapMultil = 1.7f; }},
      {play_check::kViewTurn, [](CheckedGame& g) { g.road.transfViewPoint->SetEulerAngles(glm::vec3(0.0f, 30.0f, 0.0f)); }},
      {play_check::kMapButtons, [](CheckedGame& g) { g.hud._btnNextmap->gameObject().SetActive(false); }, true},
      {play_check::kOfferSticks, [](CheckedGame& g) { g.hud._btnRwExtraBall->_btn->interactable = false; }},
      {play_check::kCatalogueCounts,
       [](CheckedGame& g) { g.hud.ballLayout->ListBallType().front()->_numOfBallType->SetText("99"); }, true},
      {play_check::kPriceCharged,
       [](CheckedGame& g) {
         g.run.Frames(60);  // a pin pays the first pin's price by then
         g.Tap(*g.hud._btnAddPin->_btn, "$1");
       }},
  };
  for (const Case& c : cases) {
    // Where the costly invariants are built in, the game itself stops at a ball in two
    // places before the checker could see it (the roads' validation tests cover that).
    if (PINSPIRAL_VALIDATE_ON && std::string_view(c.check) == play_check::kBallPlaces) continue;
    CheckedGame game;
    c.fault(game);
    for (int f = 0; f < 60 * 3; ++f) {
      game.run.Frames(1);
      if (c.everyFrame) c.fault(game);
    }
    const std::vector<std::string> broken = game.BrokenChecks();
    EXPECT_NE(std::find(broken.begin(), broken.end(), c.check), broken.end()) << c.check << " was not reported";
  }
}

// The ball-places check names each ball out of place with the places that hold it, the
// pool's balls before the start balls. The checker is stepped by hand, so the game's own
// validation (where it is built in) does not stop the run first.
TEST(PlayChecks, ABallOutOfPlaceIsNamedWithItsPlaces) {
  {
    CheckedGame game;
    game.road.AddBallToQueueList(game.road._ballModelToAdd, nullptr, false);
    BallControl* twice = game.road.QueueBalls.back();
    ASSERT_NE(twice, game.road.startBall);
    game.road._ballsOnMap.push_back(twice);
    game.road._ballsOnMap.push_back(game.road.startBall);
    game.checker.PhysicsStep();
    const PlayBreak& found = game.checker.Breaks().at(play_check::kBallPlaces);
    EXPECT_EQ(found.detail, "ball object \"" + twice->gameObject().name +
                                "\" is in 2 places (road lists, queues, merges, pool)");
    EXPECT_EQ(found.count, 2);
    game.road._ballsOnMap.pop_back();
    game.road._ballsOnMap.pop_back();
  }
  {
    CheckedGame game;
    BallControl* lost = game.road._ballsOnMap.back();
    game.road._ballsOnMap.pop_back();
    game.checker.PhysicsStep();
    const PlayBreak& found = game.checker.Breaks().at(play_check::kBallPlaces);
    EXPECT_EQ(found.detail, "ball object \"" + lost->gameObject().name +
                                "\" is in 0 places (road lists, queues, merges, pool), lost while active");
    game.road._ballsOnMap.push_back(lost);
  }
}

// A speed-up that starts within a physics step sets the time scale at the next one. A
// map switch in between makes each road's start its own: the one left behind took its
// multiplier with it, and the new road's start is again a step early, not a lasting lag.
TEST(PlayChecks, TwoTapSpeedUpsEitherSideOfAMapSwitchAreNotATimeScaleBreak) {
  CheckedGame game;
  GameManager& gm = *game.run.world.gameManager;
  gm.PlayerSaveData.numMapUnlock = 2;
  const engine::WidgetEvents& widgets = *engine::WidgetEvents::Of(*game.run.scene);
  const glm::vec2 screen(static_cast<float>(game.run.scene->screenWidth), static_cast<float>(game.run.scene->screenHeight));
  glm::vec2 play(0.0f);
  for (const float fy : {0.5f, 0.6f, 0.4f, 0.7f})
    if (!widgets.IsOverInteractable(screen * glm::vec2(0.5f, fy))) {
      play = screen * glm::vec2(0.5f, fy);
      break;
    }
  ASSERT_NE(play, glm::vec2(0.0f));
  // A finger on the play area starts map 0's speed-up; in that frame the map changes,
  // and the finger, still down, is a fresh touch for map 1's road.
  game.run.world.input->PressFinger(kFinger, play);
  for (int f = 0; f < 10 && !game.road.speedOn; ++f) game.run.Frames(1);
  ASSERT_TRUE(game.road.speedOn);
  gm.ChangeMap(+1);
  RoadManager& next = *game.run.world.roads[1];
  ASSERT_EQ(gm.RoadManager(), &next);
  for (int f = 0; f < 10 && !next.speedOn; ++f) game.run.Frames(1);
  ASSERT_TRUE(next.speedOn);
  game.run.world.input->ReleaseFinger(kFinger, play);
  game.run.Frames(120);
  const std::vector<std::string> broken = game.BrokenChecks();
  EXPECT_EQ(std::find(broken.begin(), broken.end(), play_check::kTimeScale), broken.end())
      << game.checker.Breaks().at(play_check::kTimeScale).detail;
}

// Two purchases in one frame, each at the price on its own label: each charge is matched
// to a label of its own, and a fair pair is no break.
TEST(PlayChecks, TwoPurchasesInOneFrameAreEachMatchedToTheirLabel) {
  CheckedGame game;
  engine::PlayerPrefs::SetInt("Money", 100000);
  game.run.Frames(1);
  game.checker.NoteRelease(nullptr, "", nullptr);  // the money set by hand: its own report
  game.run.Frames(1);
  engine::Button& ball = *game.hud._btnAddBall->_btn;
  engine::Button& pin = *game.hud._btnAddPin->_btn;
  const std::string ballLabel = game.hud._btnAddBall->_costToUnlock->GetText();
  const std::string pinLabel = game.hud._btnAddPin->_costToUnlock->GetText();
  engine::Rect a;
  engine::Rect b;
  ASSERT_TRUE(engine::ScreenRectOf(ball.gameObject(), *engine::FindCanvas(ball.gameObject()), a));
  ASSERT_TRUE(engine::ScreenRectOf(pin.gameObject(), *engine::FindCanvas(pin.gameObject()), b));
  engine::Input& input = *game.run.world.input;
  input.PressFinger(kFinger, a.Center());
  input.PressFinger(kFinger + 1, b.Center());
  game.run.Frames(1);
  input.ReleaseFinger(kFinger, a.Center());
  input.ReleaseFinger(kFinger + 1, b.Center());
  game.checker.NoteRelease(&ball, ballLabel, nullptr);
  game.checker.NoteRelease(&pin, pinLabel, nullptr);
  game.run.Frames(1);
  ASSERT_EQ(game.road.addBallCount, 1);
  ASSERT_EQ(game.road.addPinCount, 1);
  const std::vector<std::string> broken = game.BrokenChecks();
  EXPECT_EQ(std::find(broken.begin(), broken.end(), play_check::kPriceCharged), broken.end())
      << game.checker.Breaks().at(play_check::kPriceCharged).detail;
}

TEST(PlayChecks, ASaveRestoresToItsDigestAndADifferenceIsNamed) {
  TempDir keep;
  const std::filesystem::path snapshot = keep / "snapshot";
  std::string error;
  {
    CheckedGame game;
    engine::PlayerPrefs::SetInt("Money", 5000);
    game.run.Frames(1);
    ASSERT_TRUE(game.checker.SaveSnapshot(*game.run.storage, snapshot, &error)) << error;
  }
  const std::optional<RoadsDigest> digest = RoadsDigest::FromJson(ReadFile(snapshot / "digest.json"));
  ASSERT_TRUE(digest.has_value());
  ASSERT_FALSE(digest->roads.empty());
  EXPECT_EQ(digest->roads[0].balls, std::vector<int>{0});

  // The game controllers are one of a kind: the restore runs once the game is gone.
  const std::optional<SceneConfig> config = LoadDefaultScene(&error);
  ASSERT_TRUE(config.has_value()) << error;
  EXPECT_EQ(VerifySnapshot(snapshot, *config), "");

  RoadsDigest changed = *digest;
  changed.money += 1;
  changed.soundOn = !changed.soundOn;
  changed.roads[0].balls.push_back(3);
  WriteFile(snapshot / "digest.json", changed.ToJson());
  EXPECT_EQ(VerifySnapshot(snapshot, *config),
            "money " + std::to_string(digest->money + 1) + " became " + std::to_string(digest->money) +
                "; the sound switch was " + (changed.soundOn ? "on and came back off" : "off and came back on") +
                "; road 0: balls by level 0 3 became 0");
}

TEST(PlayChecks, TheRandomPlayerFindsWhatAFingerCouldPress) {
  CheckedGame game;
  std::vector<RandomPlayer::Pressable> found;
  RandomPlayer::FindPressables(*game.run.scene, found);
  auto has = [&](const std::string& name) {
    return std::any_of(found.begin(), found.end(), [&](const RandomPlayer::Pressable& p) {
      return p.widget->gameObject().name == name && p.min.x < p.max.x && p.min.y < p.max.y;
    });
  };
  EXPECT_TRUE(has("AddBall"));
  EXPECT_TRUE(has("SettingsButton"));
  EXPECT_TRUE(has("OfferBall"));
  // Hidden: the settings panel's switches until it opens.
  EXPECT_FALSE(has("Sound"));

  // Its touches reach the widgets through the input: in a minute of play it buys, opens
  // the settings and flips switches, as a finger would.
  RandomPlayer player(*game.run.scene, game.run.world, 3, &game.checker);
  for (std::int64_t f = 0; f < 60 * 60; ++f) {
    player.BeforeFrame(f);
    game.run.scene->Tick(1.0 / 60.0);
  }
  EXPECT_GT(player.Presses(), 50);
  EXPECT_GT(player.PlayTouches(), 10);
  EXPECT_GT(game.road.addBallCount + game.road.addPinCount, 0);
  EXPECT_GE(player.PressedWidgets().size(), 6u);
}

TEST(RandomPlayCommandLine, TakesRandomAsAPolicyAndRefusesItInAWindow) {
  std::string error;
  const auto line = ParseCommandLine({"--autoplay", "random", "--seed", "9"}, &error);
  ASSERT_TRUE(line.has_value()) << error;
  EXPECT_TRUE(line->randomPlay);
  EXPECT_FALSE(line->autoplay);
  EXPECT_FALSE(ParseCommandLine({"--autoplay", "sideways"}, &error).has_value());
  EXPECT_EQ(error, "--autoplay takes greedy or random, not \"sideways\"");
  EXPECT_NE(UsageText().find("random (headless only)"), std::string::npos);

  TempDir dir;
  const auto windowed = testing_support::RunCommand(headless_play::Binary() + " --autoplay random --data-dir " + dir.Str());
  EXPECT_EQ(windowed.exitCode, 2);
  EXPECT_NE(windowed.err.find("--autoplay random plays headless runs only"), std::string::npos) << windowed.err;
  // A few frames of random play, with its checks on: a summary line like any run's.
  const nlohmann::json summary = headless_play::Play("--autoplay random --seconds 0.02 --seed 1", dir);
  EXPECT_EQ(summary["frames"], 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "robot-snapshots"));
}

}  // namespace
