// The pinspiral program itself, run from the test: options, the summary line, refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Binary() { return PINSPIRAL_BINARY; }

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(HeadlessRun, PrintsOneSummaryLineAndSaves) {
  TempDir dir;
  const auto result = RunCommand(Binary() + " --headless --seconds 2.5 --data-dir " + dir.Str());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  const auto line = nlohmann::ordered_json::parse(result.out);
  EXPECT_EQ(Keys(line), (std::vector<std::string>{"seconds", "frames", "money", "current_map", "maps_unlocked",
                                                "pin_contacts", "roads", "ads", "events"}));
  EXPECT_EQ(line["seconds"], 2.5);
  EXPECT_EQ(line["frames"], 150);
  EXPECT_EQ(line["money"], 120 + line["pin_contacts"].get<int>());
  EXPECT_EQ(line["current_map"], 0);
  EXPECT_EQ(line["maps_unlocked"], 1);
  ASSERT_EQ(line["roads"].size(), 3u);
  for (int m = 0; m < 3; ++m) {
    const auto& road = line["roads"][static_cast<std::size_t>(m)];
    EXPECT_EQ(Keys(road), (std::vector<std::string>{"map", "balls", "queued", "pins", "expand", "ball_level",
                                                    "add_ball", "add_pin", "merge"}));
    EXPECT_EQ(road["map"], m);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "playerdata.json"));
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

// Ten minutes of a fresh game: the start ball's laps pay one unit at every pin contact.
TEST(HeadlessRun, FreshGameEarnsOneUnitPerPinContact) {
  TempDir dir;
  const auto result = RunCommand(Binary() + " --headless --seconds 600 --data-dir " + dir.Str());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto line = nlohmann::json::parse(result.out);
  const std::int64_t contacts = line["pin_contacts"];
  // One pin, a lap of about 44 units at 4 units a second.
  EXPECT_GT(contacts, 40);
  EXPECT_EQ(line["money"], 120 + contacts);
}

TEST(HeadlessRun, TouchScriptsAreReplayedOrRefusedWhole) {
  TempDir dir;
  testing_support::WriteFile(dir / "drag.txt", "# a drag\n0.5 down 0 100 400\n0.7 move 0 370 400\n2.0 up 0 370 400\n");
  testing_support::WriteFile(dir / "bad.txt", "0.5 down 0 100 400\n0.4 up 0 100 400\n");
  const auto good = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + (dir / "a").string() +
                               " --touch-script " + (dir / "drag.txt").string());
  EXPECT_EQ(good.exitCode, 0) << good.err;
  const auto bad = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + (dir / "b").string() +
                              " --touch-script " + (dir / "bad.txt").string());
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  EXPECT_TRUE(bad.out.empty());
  const auto missing = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + (dir / "c").string() +
                                  " --touch-script " + (dir / "none.txt").string());
  EXPECT_EQ(missing.exitCode, 2);
}

TEST(HeadlessRun, TheSameRunGivesTheSameLineAndTheSameSaveBytes) {
  TempDir a;
  TempDir b;
  const auto first = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + a.Str());
  const auto second = RunCommand(Binary() + " --headless --seconds 3 --data-dir " + b.Str());
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(testing_support::ReadFile(a / "playerdata.json"), testing_support::ReadFile(b / "playerdata.json"));
}

TEST(CommandLine, HelpListsEveryOption) {
  const auto result = RunCommand(Binary() + " --help");
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--headless", "--seconds", "--data-dir", "--scene", "--touch-script", "--autoplay",
                             "--tap-rate", "--seed", "--dump-hud", "--ads", "--today", "--offline", "--cheat",
                             "--window", "--screenshot", "--frames",
                             "--help"})
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, RefusesWhatItCannotDo) {
  TempDir dir;
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {"", "--headless"},  // no display to open the window on
      {"--window", "--window"},
      {"--window 540", "--window"},
      {"--window 50x960", "--window"},
      {"--window 540x960x2", "--window"},
      {"--frames 0", "--frames"},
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
    EXPECT_EQ(result.exitCode, 2) << c.args;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.args << ": " << result.err;
  }
}

TEST(SceneFile, ABadSceneIsRefusedWholeAndNothingIsWritten) {
  TempDir dir;
  TempDir data;
  const std::string defaultScene = testing_support::ReadFile(std::string(PINSPIRAL_SOURCE_DIR) + "/assets/scene.json");
  auto withSaveName = [&](const std::string& name) {
    auto scene = nlohmann::ordered_json::parse(defaultScene);
    scene["saveName"] = name;
    return scene.dump();
  };
  struct Case {
    std::string name;
    std::string text;  // empty: the file does not exist
    std::string says;
  };
  auto broken = nlohmann::ordered_json::parse(defaultScene);
  broken["maps"][1]["roadPoints"] = nlohmann::ordered_json::array();
  const Case cases[] = {
      {"missing", "", "cannot open"},
      {"not json", "{\"maps\": [", "scene"},
      {"wrong type", R"({"saveName": 5})", "saveName"},
      {"parent dir", withSaveName("../escape.json"), "saveName"},
      {"separator", withSaveName("sub/save.json"), "saveName"},
      {"dot dot", withSaveName(".."), "saveName"},
      {"short road", broken.dump(), "roadPoints"},
  };
  for (const Case& c : cases) {
    const auto path = dir / (c.name + ".json");
    if (!c.text.empty()) WriteFile(path, c.text);
    const auto result =
        RunCommand(Binary() + " --headless --seconds 1 --data-dir " + data.Str() + " --scene '" + path.string() + "'");
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << c.name;
  }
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
  EXPECT_TRUE(std::filesystem::exists(data / "designer.json"));
  EXPECT_FALSE(std::filesystem::exists(data / "playerdata.json"));
}

}  // namespace
