// The pinspiral program itself, run from the test: options, the summary line, refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/HeadlessPlay.h"
#include "support/TestSupport.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

using headless_play::Binary;

// The keys come back in the order they were printed, because ordered_json keeps insertion order.
// Parsed as plain nlohmann::json they would be sorted by name, so the comparisons below could then
// check only which keys exist and not their order.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(HeadlessRun, PrintsOneSummaryLineAndSaves) {
  TempDir dir;
  const auto result = RunCommand(Binary() + " --headless --seconds 2.5 --data-dir " + dir.Str());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Exactly one newline in the whole of standard output: a stray message printed there would break
  // programs that read the summary as a single JSON line, so it fails the test before anything is
  // parsed.
  ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  const auto line = nlohmann::ordered_json::parse(result.out);
  // Names and order are both part of the format. A member added, dropped or moved in the summary
  // has to be changed here too.
  EXPECT_EQ(Keys(line), (std::vector<std::string>{"seconds", "frames", "money", "start_money", "income", "spent",
                                                "current_map", "maps_unlocked", "pin_contacts", "roads", "ads",
                                                "events"}));
  EXPECT_EQ(line["seconds"], 2.5);
  // The run steps at 60 frames a second, so 2.5 seconds is 150 frames, however long it really
  // took.
  EXPECT_EQ(line["frames"], 150);
  // A fresh game starts with 120 and nothing is bought without a player, so the only change is one
  // unit for each pin contact.
  EXPECT_EQ(line["money"], 120 + line["pin_contacts"].get<int>());
  EXPECT_EQ(line["current_map"], 0);
  EXPECT_EQ(line["maps_unlocked"], 1);
  ASSERT_EQ(line["roads"].size(), 3u);
  // All three maps have an entry, in map order, although only the first one is unlocked in a fresh
  // game.
  for (int m = 0; m < 3; ++m) {
    const auto& road = line["roads"][static_cast<std::size_t>(m)];
    EXPECT_EQ(Keys(road), (std::vector<std::string>{"map", "balls", "queued", "pins", "expand", "ball_level",
                                                    "add_ball", "add_pin", "merge"}));
    EXPECT_EQ(road["map"], m);
  }
  // No purchase was made, so these files show that a run also saves without one.
  EXPECT_TRUE(std::filesystem::exists(dir / "playerdata.json"));
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

// Ten minutes of a fresh game: the start ball's laps pay one unit at every pin contact.
TEST(HeadlessRun, FreshGameEarnsOneUnitPerPinContact) {
  TempDir dir;
  const auto result = RunCommand(Binary() + " --headless --seconds 600 --data-dir " + dir.Str());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto line = nlohmann::json::parse(result.out);
  // In 600 seconds the ball rolls about 2400 units, or some 54 laps of 44, with one contact a lap.
  // The bound of 40 below leaves room for slower laps but still fails if the ball stops part of
  // the way through.
  const std::int64_t contacts = line["pin_contacts"];
  // One pin, a lap of about 44 units at 4 units a second.
  EXPECT_GT(contacts, 40);
  EXPECT_EQ(line["money"], 120 + contacts);
}

// A headless run has no window and no sound device: it asks for a screenshot in vain, and
// it never reaches for a display or a sound server, even where none can be had.
TEST(HeadlessRun, NeedsNoDisplayOrSoundAndRefusesAScreenshot) {
  TempDir dir;
  const auto shot = RunCommand(Binary() + " --headless --seconds 1 --screenshot " + (dir / "shot.png").string() +
                               " --data-dir " + (dir / "a").string());
  // Exit code 2 is what these tests expect of every command line, scene or script that is refused.
  // A run that fails later, such as one that cannot save, is only required to be non-zero.
  EXPECT_EQ(shot.exitCode, 2);
  EXPECT_NE(shot.err.find("--screenshot"), std::string::npos) << shot.err;
  EXPECT_TRUE(shot.out.empty()) << shot.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
  // The data folder must not even have been created: the refusal has to come before the game is
  // set up.
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));

  const std::string environments[] = {
      // A clean environment: no runtime folder, no display.
      "env -i HOME=" + dir.Str() + " PATH=/usr/bin:/bin",
      // A display and a runtime folder that lead nowhere.
      "env XDG_RUNTIME_DIR=" + (dir / "no-runtime").string() + " DISPLAY=:99 WAYLAND_DISPLAY=nowhere",
  };
  for (const std::string& env : environments) {
    // Both environments use the folder "b", so the second run goes on from the first one's save.
    // That does no harm, since only the exit code, the silence and the number of lines are
    // checked.
    const auto run = RunCommand(env + " " + Binary() + " --headless --seconds 2 --tap-rate 4 --data-dir " +
                                (dir / "b").string());
    EXPECT_EQ(run.exitCode, 0) << env;
    // Standard error must be completely empty, so a library's complaint about a missing display or
    // sound server fails the test even when the run itself succeeds.
    EXPECT_EQ(run.err, "") << env;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << env << ": " << run.out;
  }
}

TEST(HeadlessRun, TouchScriptsAreReplayedOrRefusedWhole) {
  TempDir dir;
  // The comment line at the top must be skipped, not refused. The finger goes down at 0.5 s, moves
  // 270 pixels to the right and lifts at 2.0 s, within the 3 seconds played.
  testing_support::WriteFile(dir / "drag.txt", "# a drag\n0.5 down 0 100 400\n0.7 move 0 370 400\n2.0 up 0 370 400\n");
  // The second line goes back in time, from 0.5 to 0.4, which makes the script invalid although
  // each line is well formed by itself.
  testing_support::WriteFile(dir / "bad.txt", "0.5 down 0 100 400\n0.4 up 0 100 400\n");
  const auto good = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + (dir / "a").string() +
                               " --touch-script " + (dir / "drag.txt").string());
  EXPECT_EQ(good.exitCode, 0) << good.err;
  const auto bad = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + (dir / "b").string() +
                              " --touch-script " + (dir / "bad.txt").string());
  EXPECT_EQ(bad.exitCode, 2);
  // The message has to name the line at fault, so that the writer of a long script can find it.
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  // No summary either: the valid first line must not be played before the second is refused.
  EXPECT_TRUE(bad.out.empty());
  const auto missing = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + (dir / "c").string() +
                                  " --touch-script " + (dir / "none.txt").string());
  EXPECT_EQ(missing.exitCode, 2);
}

TEST(HeadlessRun, TheSameRunGivesTheSameLineAndTheSameSaveBytes) {
  TempDir a;
  TempDir b;
  const auto first = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + a.Str());
  // A folder of its own lets the second run start fresh too. In the first run's folder it would
  // load that save and go on from there.
  const auto second = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + b.Str());
  ASSERT_EQ(first.exitCode, 0);
  // Anything that differs between runs, such as the time of day or the folder's name, would break
  // this equality if it got into the summary or the save.
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(testing_support::ReadFile(a / "playerdata.json"), testing_support::ReadFile(b / "playerdata.json"));
}

// The HUD dump lists every button with its label, its state and where it catches touches,
// in the touch script's pixels: a script written from the dump presses the button.
TEST(HeadlessHud, TheDumpPlacesEveryButtonForATouchScript) {
  TempDir dir;
  const auto fresh = headless_play::Play("--seconds 0.1 --dump-hud", dir);
  ASSERT_TRUE(fresh.contains("hud")) << fresh.dump();
  const auto& hud = fresh["hud"];
  struct Offer {
    const char* name;
    const char* label;
  };
  // Only the type of "interactable" is checked for the offers, so the test holds whether or not an
  // offer can be taken this early.
  for (const Offer offer : {Offer{"extra_ball", "+BALL"}, Offer{"special_ball", "OFFER"}, Offer{"speed", "SPEED"}}) {
    ASSERT_TRUE(hud.contains(offer.name)) << offer.name;
    EXPECT_EQ(hud[offer.name]["label"], offer.label) << offer.name;
    EXPECT_TRUE(hud[offer.name]["interactable"].is_boolean()) << offer.name;
  }
  // Each rectangle must have a positive size and lie inside the 540 by 960 view. Bottom is less
  // than top because y grows upwards from the lower edge.
  for (const char* name : {"add_ball", "add_pin", "merge", "add_route", "next_map", "extra_ball", "special_ball", "speed"}) {
    const auto& rect = hud[name]["rect"];
    ASSERT_TRUE(rect.is_object()) << name;
    EXPECT_GE(rect["left"].get<double>(), 0.0) << name;
    EXPECT_GE(rect["bottom"].get<double>(), 0.0) << name;
    EXPECT_LT(rect["left"].get<double>(), rect["right"].get<double>()) << name;
    EXPECT_LT(rect["bottom"].get<double>(), rect["top"].get<double>()) << name;
    EXPECT_LE(rect["right"].get<double>(), 540.0) << name;
    EXPECT_LE(rect["top"].get<double>(), 960.0) << name;
  }
  // The rectangle is given even in a fresh game, where there is no earlier map to go back to.
  EXPECT_TRUE(hud["previous_map_rect"].is_object());

  // A tap in the middle of Add ball's rectangle buys a ball at its price.
  const auto& rect = hud["add_ball"]["rect"];
  const double x = (rect["left"].get<double>() + rect["right"].get<double>()) / 2.0;
  const double y = (rect["bottom"].get<double>() + rect["top"].get<double>()) / 2.0;
  // The label is the price as the player sees it. Below 1,000 it is written in full, so "$20"
  // without its first character reads as 20 further down; a shortened text such as "1.23K" would
  // read as 1.
  const std::string price = hud["add_ball"]["label"];
  ASSERT_EQ(price.front(), '$');
  WriteFile(dir / "tap.txt", "0.5 down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n0.6 up 0 " +
                                 std::to_string(x) + " " + std::to_string(y) + "\n");
  // A second folder, so that the tap meets the same fresh game as the dump did, with the same
  // price and the same 120 in hand.
  TempDir data;
  const auto played =
      headless_play::Play("--seconds 1 --touch-script " + (dir / "tap.txt").string(), data);
  ASSERT_TRUE(played.contains("roads")) << played.dump();
  EXPECT_EQ(played["roads"][0]["add_ball"], 1);
  // With a price of 20 this is 100 plus the contacts. It fails if the tap missed the button,
  // bought twice or charged something other than the label.
  EXPECT_EQ(played["money"], 120 + played["pin_contacts"].get<int>() - std::stoi(price.substr(1)));
}

// A disk that fills up during a run: the save that could not be written by the end is
// reported and the run fails; the earlier save and the analytics log stay readable.
TEST(HeadlessRun, ASaveThatCouldNotBeWrittenFailsTheRun) {
  TempDir dir;
  const std::string args = " --headless --autoplay greedy --data-dir " + dir.Str();
  const auto first = RunCommand(Binary() + args + " --seconds 1");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Kept to compare with the file after the failed run.
  const std::string firstSave = testing_support::ReadFile(dir / "playerdata.json");
  // No file may grow past 1 KiB: the save cannot be written and the log is cut mid-line.
  // The limit binds root too; its signal is ignored so that writes fail instead.
  const auto full = RunCommand("bash -c \"trap '' XFSZ; ulimit -f 1; exec " + Binary() + args + " --seconds 60\"");
  EXPECT_NE(full.exitCode, 0);
  EXPECT_NE(full.err.find("could not be saved: playerdata.json"), std::string::npos) << full.err;
  // Byte for byte the earlier save: a write that fails must leave the old file whole, not cut
  // short or emptied.
  EXPECT_EQ(testing_support::ReadFile(dir / "playerdata.json"), firstSave);

  // Without the limit, the same folder must load again and the log must accept new lines after the
  // one that was cut.
  const auto next = RunCommand(Binary() + args + " --seconds 1");
  EXPECT_EQ(next.exitCode, 0) << next.err;
  const std::string log = testing_support::ReadFile(dir / "analytics.jsonl");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  std::size_t start = 0;
  // Every line has to be JSON by itself, so the new events must not be joined to the cut line. The
  // log ends in a newline, as checked above, so the loop leaves no unchecked tail. An empty line
  // would fail as well.
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_TRUE(nlohmann::json::accept(log.substr(start, end - start))) << log.substr(start, end - start);
}

// The settings gear, "Start over", then "Yes": the run goes on in a fresh game, and the
// old progress waits in a dated folder.
TEST(HeadlessRun, StartingOverRestartsTheGameFresh) {
  TempDir dir;
  const auto played = RunCommand(Binary() + " --headless --autoplay greedy --seconds 30 --data-dir " + dir.Str());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  // Read before the second run, which moves this file away.
  const std::string oldSave = testing_support::ReadFile(dir / "playerdata.json");
  // Touches are in pixels from the lower left, so the gear at 502, 916 is near the upper right
  // corner. Each press lasts 0.05 s, three frames, and the second between presses gives the next
  // panel time to open. Moving any of these buttons in the layout means changing the numbers here.
  WriteFile(dir / "presses.txt",
            "1.0 down 0 502 916\n1.05 up 0 502 916\n"    // the gear
            "2.0 down 0 270 258\n2.05 up 0 270 258\n"    // Start over
            "3.0 down 0 200 440\n3.05 up 0 200 440\n");  // Yes
  // The last press ends at 3.05 s, so nearly two seconds of the new game are played before the
  // summary.
  const auto result = RunCommand(Binary() + " --headless --seconds 5 --data-dir " + dir.Str() + " --touch-script " +
                                 (dir / "presses.txt").string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("started over"), std::string::npos) << result.err;
  const auto line = nlohmann::json::parse(result.out);
  EXPECT_EQ(line["maps_unlocked"], 1);
  EXPECT_EQ(line["roads"][0]["balls"], 1);
  EXPECT_EQ(line["roads"][0]["add_ball"], 0);
  // The contact count has to start again together with the money: contacts made before the restart
  // would upset this sum.
  EXPECT_EQ(line["money"], 120 + line["pin_contacts"].get<int>());
  std::vector<std::filesystem::path> folders;
  // rfind with position 0 looks only at the start of the name, so this collects the folders with
  // that prefix and passes over the new game's own files.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    if (entry.path().filename().string().rfind("startover-", 0) == 0) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  // The old save is set aside unchanged. Nothing was bought in the seconds before "Yes", so it
  // still equals the copy read earlier.
  EXPECT_EQ(testing_support::ReadFile(folders[0] / "playerdata.json"), oldSave);
  EXPECT_TRUE(std::filesystem::exists(folders[0] / "prefs.json"));
}

// The list is kept by hand: a new option is covered only once it is added here as well as to the
// help text.
TEST(CommandLine, HelpListsEveryOption) {
  const auto result = RunCommand(Binary() + " --help");
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--headless", "--seconds", "--data-dir", "--scene", "--touch-script", "--autoplay",
                             "--tap-rate", "--seed", "--dump-hud", "--ads", "--today", "--offline", "--cheat",
                             "--window", "--screenshot", "--frames", "--report",
                             "--help"})
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, RefusesWhatItCannotDo) {
  TempDir dir;
  struct Case {
    std::string args;
    std::string says;
  };
  // Several cases sit just past a limit: a tap rate of 31 where 30 is accepted, and a seed of 2 to
  // the 64th, one more than 64 bits hold. 2027 is not a leap year, so it has no 29 February.
  // "Greedy" and "FILL" show that case matters, and '' reaches the program as an empty argument.
  const Case cases[] = {
      {"", "--headless"},  // no display to open the window on
      {"--window", "--window"},
      {"--window 540", "--window"},
      {"--window 50x960", "--window"},
      {"--window 540x960x2", "--window"},
      {"--frames 0", "--frames"},
      {"--headless --report ''", "--report"},
      {"--frames -3", "--frames"},
      {"--screenshot ''", "--screenshot"},
      {"--headless --seconds -1", "--seconds"},
      {"--headless --seconds abc", "--seconds"},
      {"--headless --seconds", "--seconds"},
      {"--headless --frobnicate", "unknown option"},
      {"--headless --autoplay", "--autoplay"},
      {"--headless --autoplay sideways", "--autoplay"},
      {"--headless --autoplay Greedy", "--autoplay"},
      {"--headless --tap-rate", "--tap-rate"},
      {"--headless --tap-rate -1", "--tap-rate"},
      {"--headless --tap-rate 31", "--tap-rate"},
      {"--headless --tap-rate inf", "--tap-rate"},
      {"--headless --tap-rate nan", "--tap-rate"},
      {"--headless --tap-rate 2x", "--tap-rate"},
      {"--headless --seed", "--seed"},
      {"--headless --seed -1", "--seed"},
      {"--headless --seed +5", "--seed"},
      {"--headless --seed 1.5", "--seed"},
      {"--headless --seed 18446744073709551616", "--seed"},
      {"--headless --seed ''", "--seed"},
      {"--headless --ads", "--ads"},
      {"--headless --ads always", "--ads"},
      {"--headless --ads FILL", "--ads"},
      {"--headless --today", "--today"},
      {"--headless --today 2027-02-29", "--today"},
      {"--headless --today 2027-1-5", "--today"},
      {"--headless --today 05/01/2027", "--today"},
  };
  for (const Case& c : cases) {
    // Without a display, so a line that would open a window cannot find one.
    const auto result =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + Binary() + " " + c.args + " --data-dir " + dir.Str());
    // The data folder is added after the case's own text, so in a case ending in "--seconds" the
    // next word is "--data-dir". That word must be refused as a value, and the message must still
    // name the option.
    EXPECT_EQ(result.exitCode, 2) << c.args;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.args << ": " << result.err;
  }
}

TEST(SceneFile, ABadSceneIsRefusedWholeAndNothingIsWritten) {
  TempDir dir;
  TempDir data;
  const std::string defaultScene = testing_support::ReadFile(std::string(PINSPIRAL_SOURCE_DIR) + "/assets/scene.json");
  // Each scene starts from a new copy of the default one with only the save name changed, so the
  // name alone can be the reason for the refusal.
  auto withSaveName = [&](const std::string& name) {
    auto scene = nlohmann::ordered_json::parse(defaultScene);
    scene["saveName"] = name;
    return scene.dump();
  };
  struct Case {
    std::string name;  // a name starting with '/' is a path to use as it stands
    std::string text;  // empty: the file does not exist
    std::string says;
  };
  auto broken = nlohmann::ordered_json::parse(defaultScene);
  broken["maps"][1]["roadPoints"] = nlohmann::ordered_json::array();
  auto fast = nlohmann::ordered_json::parse(defaultScene);
  // 3e38 still fits in a float, whose largest value is about 3.4e38, so a check for infinity would
  // let it through: the speed needs a limit of its own.
  fast["ball"]["speed"] = 3e38;
  auto noisy = nlohmann::ordered_json::parse(defaultScene);
  for (int i = 0; i < 1000; ++i) noisy["sounds"].push_back(noisy["sounds"][0]);
  // /dev/zero never ends, so the size limit has to stop the reading itself. "Prefs.json.bak" must
  // be caught despite its capital letter and its suffix.
  const Case cases[] = {
      {"/dev/zero", "", "larger than 1048576 bytes"},
      {"the preferences as save", withSaveName("prefs.json"), "one of the game's own files"},
      {"the analytics log as save", withSaveName("analytics.jsonl"), "one of the game's own files"},
      {"a backup of the preferences as save", withSaveName("Prefs.json.bak"), "one of the game's own files"},
      {"a ball speed of 3e38", fast.dump(), "ball speed"},
      {"a thousand sounds", noisy.dump(), "at most 32 sounds"},
      {"missing", "", "cannot open"},
      {"not json", "{\"maps\": [", "scene"},
      {"wrong type", R"({"saveName": 5})", "saveName"},
      {"parent dir", withSaveName("../escape.json"), "saveName"},
      {"separator", withSaveName("sub/save.json"), "saveName"},
      {"dot dot", withSaveName(".."), "saveName"},
      {"short road", broken.dump(), "roadPoints"},
  };
  for (const Case& c : cases) {
    const auto path = c.name.starts_with('/') ? std::filesystem::path(c.name) : dir / (c.name + ".json");
    // With no text nothing is written: "missing" really is missing, and the device is left alone.
    if (!c.text.empty()) WriteFile(path, c.text);
    // The path is in single quotes because most case names contain spaces, which the shell would
    // otherwise split.
    const auto result =
        RunCommand(Binary() + " --headless --seconds 1 --data-dir " + data.Str() + " --scene '" + path.string() + "'");
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << c.name;
  }
  // All the cases share this data folder, so one look at the end shows whether any of them wrote
  // to it.
  EXPECT_TRUE(std::filesystem::is_empty(data.Path()));
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "escape.json"));
}

TEST(SceneFile, AGoodSceneFileIsUsed) {
  TempDir dir;
  TempDir data;
  auto scene = nlohmann::ordered_json::parse(testing_support::ReadFile(std::string(PINSPIRAL_SOURCE_DIR) + "/assets/scene.json"));
  scene["saveName"] = "designer.json";
  WriteFile(dir / "scene.json", scene.dump());
  const auto result = RunCommand(Binary() + " --headless --seconds 1 --data-dir " + data.Str() + " --scene " +
                                 (dir / "scene.json").string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The save goes under the scene's own name, and the default name must not appear beside it.
  EXPECT_TRUE(std::filesystem::exists(data / "designer.json"));
  EXPECT_FALSE(std::filesystem::exists(data / "playerdata.json"));
}

}  // namespace
