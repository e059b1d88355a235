// Start-up load, first-start initialisation and the save file's shape.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/store/JsonSerializer.h"
#include "game/GameFixture.h"
#include "road/RoadManager.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

nlohmann::ordered_json ReadSave(const TempDir& dir) {
  return nlohmann::ordered_json::parse(ReadFile(dir / "playerdata.json"));
}

// The save a first start leaves behind, to be edited for the next start.
nlohmann::ordered_json FreshStartSave(const TempDir& dir) {
  { GameRun first(dir.Str()); }
  return ReadSave(dir);
}

void WriteSave(const TempDir& dir, const nlohmann::ordered_json& save) {
  WriteFile(dir / "playerdata.json", save.dump());
}

// Prefs as the next run will see them.
void WritePrefs(const TempDir& dir, const std::string& json) { WriteFile(dir / "prefs.json", json); }

TEST(FirstStart, CreatesTheSaveWithOneRoadAndTheStartingPreferences) {
  TempDir dir;
  {
    GameRun run(dir.Str());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("savedata", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 120);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("firstopen", -1), 0);
    EXPECT_EQ(run.world.gameManager->PlayerSaveData.numMapUnlock, 1);
  }
  const std::string text = ReadFile(dir / "playerdata.json");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find(' '), std::string::npos);
  const auto save = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(Keys(save), (std::vector<std::string>{"soundOn", "soundVol", "vibrateOn", "adsOff", "numMapUnlock",
                                                  "roadsUnlock", "addBallGuide", "addPinGuide", "mergeGuide",
                                                  "retentionDay", "dateOpen", "moneyTotals"}));
  ASSERT_EQ(save["roadsUnlock"].size(), 1u);
  const auto& road = save["roadsUnlock"][0];
  EXPECT_EQ(Keys(road), (std::vector<std::string>{"Map", "expendTimes", "addBallTimes", "addPinTimes",
                                                  "mergeBallTimes", "ballLevelUnlock", "balls", "numOfPin",
                                                  "roadModelPoints", "roadTubePoints", "roadTubeNormal",
                                                  "roadRoutePoints"}));
  EXPECT_EQ(road["Map"], 0);
  EXPECT_EQ(road["roadTubePoints"].size(), road["roadTubeNormal"].size());
  EXPECT_EQ(Keys(road["roadModelPoints"][0]), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(save["numMapUnlock"], 1);
  EXPECT_EQ(save["dateOpen"], "");
  // Quitting marks every later run as not the first.
  EXPECT_NE(ReadFile(dir / "prefs.json").find("\"firstopen\":1"), std::string::npos);
}

TEST(SecondStart, ReadsTheRoadsBackAndKeepsTheMoney) {
  TempDir dir;
  auto save = FreshStartSave(dir);
  save["roadsUnlock"][0]["expendTimes"] = 2;
  save["roadsUnlock"][0]["addPinTimes"] = 3;
  save["roadsUnlock"][0]["addBallTimes"] = 4;
  save["roadsUnlock"][0]["mergeBallTimes"] = 1;
  save["roadsUnlock"][0]["ballLevelUnlock"] = 2;
  WriteSave(dir, save);
  WritePrefs(dir, R"({"Money":4321,"firstopen":1,"savedata":1})");

  GameRun second(dir.Str());
  const RoadManager& road = *second.world.roads[0];
  EXPECT_EQ(road.expandTimes, 2);
  EXPECT_EQ(road.addPinCount, 3);
  EXPECT_EQ(road.addBallCount, 4);
  EXPECT_EQ(road.mergeBallCount, 1);
  EXPECT_EQ(road.BallLevel, 2);
  EXPECT_EQ(road.CalcPriceCost(ButtonType::ADDPIN), 275);  // three bought: the 4th pin's price
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 4321);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("firstopen", 0), 1);
  // The restored record is the road's own from now on.
  EXPECT_EQ(road.RoadData, second.world.gameManager->PlayerSaveData.roadsUnlock[0]);
}

TEST(SavePlayerData, RewritesTheUnlockedRoadsAndKeepsLaterRecords) {
  TempDir dir;
  auto save = FreshStartSave(dir);
  auto record = save["roadsUnlock"][0];
  save["numMapUnlock"] = 2;
  save["roadsUnlock"] = nlohmann::ordered_json::array();
  for (int i = 0; i < 3; ++i) {
    record["addBallTimes"] = 10 + i;
    save["roadsUnlock"].push_back(record);
  }
  WriteSave(dir, save);

  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  for (RoadManager* road : run.world.roads) {
    road->addBallCount = 50 + road->roadModel.Map;
    road->RoadData = road->CaptureRoadData();
  }
  game.SavePlayerData();
  run.storage->Writer().Flush();
  const auto after = ReadSave(dir);
  ASSERT_EQ(after["roadsUnlock"].size(), 3u);
  EXPECT_EQ(after["roadsUnlock"][0]["addBallTimes"], 50);
  EXPECT_EQ(after["roadsUnlock"][1]["addBallTimes"], 51);
  EXPECT_EQ(after["roadsUnlock"][2]["addBallTimes"], 12);
  EXPECT_EQ(after["numMapUnlock"], 2);
}

// The save says by itself that there is progress: whatever became of the preferences
// (lost, behind the save, broken, or saying "no save"), a readable save is the player's.
TEST(LoadPlayerData, AReadableSaveIsKeptWhateverThePreferencesSay) {
  struct Case {
    const char* name;
    const char* prefs;      // nullptr: no prefs.json
    const char* backup;     // nullptr: no prefs.json.bak
    int money;              // what the run starts with
  };
  const Case cases[] = {
      {"no preferences yet (killed before the first write)", nullptr, nullptr, 120},
      {"savedata missing", R"({"Money":500,"firstopen":1})", nullptr, 500},
      {"savedata 0", R"({"Money":999,"savedata":0})", nullptr, 999},
      {"preferences unreadable, no backup", "{\"Money\":", nullptr, 120},
      {"preferences and their backup unreadable", "\x01garbage", "[1,2", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto save = FreshStartSave(dir);
    save["numMapUnlock"] = 2;
    save["roadsUnlock"][0]["addPinTimes"] = 3;
    save["roadsUnlock"][0]["addBallTimes"] = 4;
    save["roadsUnlock"].push_back(save["roadsUnlock"][0]);
    save["roadsUnlock"][1]["expendTimes"] = 1;
    WriteSave(dir, save);
    WriteFile(dir / "playerdata.json.bak", save.dump());
    std::filesystem::remove(dir / "prefs.json");
    std::filesystem::remove(dir / "prefs.json.bak");
    if (c.prefs) WritePrefs(dir, c.prefs);
    if (c.backup) WriteFile(dir / "prefs.json.bak", c.backup);

    testing::internal::CaptureStderr();
    {
      GameRun run(dir.Str());
      GameManager& game = *run.world.gameManager;
      EXPECT_EQ(game.PlayerSaveData.numMapUnlock, 2);
      EXPECT_EQ(run.world.roads[0]->addPinCount, 3);
      EXPECT_EQ(run.world.roads[0]->addBallCount, 4);
      EXPECT_EQ(run.world.roads[1]->expandTimes, 1);
      EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), c.money);
      EXPECT_EQ(engine::PlayerPrefs::GetInt("savedata", 0), 1);
      game.SavePlayerData();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.money == 120) {
      EXPECT_NE(err.find("the save is kept"), std::string::npos) << err;
    }
    // The next save (and its backup) still hold every road and map.
    for (const char* file : {"playerdata.json", "playerdata.json.bak"}) {
      const auto after = nlohmann::json::parse(ReadFile(dir / file));
      EXPECT_EQ(after["numMapUnlock"], 2) << file;
      ASSERT_EQ(after["roadsUnlock"].size(), 2u) << file;
      EXPECT_EQ(after["roadsUnlock"][0]["addPinTimes"], 3) << file;
      EXPECT_EQ(after["roadsUnlock"][1]["expendTimes"], 1) << file;
    }
  }
}

// A save with no road in it holds no progress: the start initialises as on a first start.
TEST(LoadPlayerData, ASaveWithoutRoadsInitialisesAgain) {
  TempDir dir;
  WriteFile(dir / "playerdata.json", R"({"numMapUnlock":0,"roadsUnlock":[]})");
  WritePrefs(dir, R"({"Money":999,"savedata":0})");
  GameRun run(dir.Str());
  EXPECT_EQ(run.world.gameManager->PlayerSaveData.numMapUnlock, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 120);
  EXPECT_EQ(run.world.gameManager->PlayerSaveData.roadsUnlock.size(), 1u);
}

TEST(LoadPlayerData, ABrokenSaveIsMovedAsideAndTheBackupIsUsed) {
  TempDir dir;
  auto save = FreshStartSave(dir);
  save["roadsUnlock"][0]["addPinTimes"] = 5;
  WriteFile(dir / "playerdata.json.bak", save.dump());
  WriteFile(dir / "playerdata.json", "{\"soundOn\":tru");
  WritePrefs(dir, R"({"Money":777,"savedata":1,"firstopen":1})");

  testing::internal::CaptureStderr();
  GameRun run(dir.Str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("playerdata.json"), std::string::npos) << err;
  EXPECT_EQ(run.world.roads[0]->addPinCount, 5);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 777);
  int asideCount = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    if (entry.path().filename().string().rfind("playerdata.json.corrupt", 0) == 0) {
      ++asideCount;
      EXPECT_EQ(ReadFile(entry.path()), "{\"soundOn\":tru");
    }
  EXPECT_EQ(asideCount, 1);
}

TEST(LoadPlayerData, AMissingSaveWithABackupComesBackFromTheBackup) {
  TempDir dir;
  auto save = FreshStartSave(dir);
  save["roadsUnlock"][0]["addBallTimes"] = 6;
  std::filesystem::remove(dir / "playerdata.json");
  WriteFile(dir / "playerdata.json.bak", save.dump());
  WritePrefs(dir, R"({"Money":555,"savedata":1,"firstopen":1})");
  GameRun run(dir.Str());
  EXPECT_EQ(run.world.roads[0]->addBallCount, 6);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 555);
  EXPECT_TRUE(std::filesystem::exists(dir / "playerdata.json"));
}

TEST(LoadPlayerData, WithNoReadableCopyTheRoadsStartAfreshButTheMoneyStays) {
  TempDir dir;
  WriteFile(dir / "playerdata.json", std::string("\x00\xff garbage", 10));
  WritePrefs(dir, R"({"Money":31337,"savedata":1,"firstopen":1})");
  testing::internal::CaptureStderr();
  {
    GameRun run(dir.Str());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 31337);
    EXPECT_EQ(run.world.gameManager->PlayerSaveData.numMapUnlock, 1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("playerdata.json"), std::string::npos) << err;
  // A fresh, readable save replaced it; the broken one is kept aside.
  EXPECT_NO_THROW(ReadSave(dir));
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    kept |= entry.path().filename().string().rfind("playerdata.json.corrupt", 0) == 0;
  EXPECT_TRUE(kept);
}

TEST(LoadPlayerData, HostileCountsAreKeptInsideTheScene) {
  TempDir dir;
  auto save = FreshStartSave(dir);
  save["numMapUnlock"] = 1000;
  save["roadsUnlock"][0]["addBallTimes"] = 2147483647;
  save["roadsUnlock"][0]["expendTimes"] = -4;
  WriteSave(dir, save);
  GameRun run(dir.Str());
  EXPECT_EQ(run.world.gameManager->PlayerSaveData.numMapUnlock, 3);
  EXPECT_EQ(run.world.roads[0]->expandTimes, 0);
  EXPECT_EQ(run.world.roads[0]->CalcPriceCost(ButtonType::ADDBALL), 2147483647);  // saturated, not wrapped
  run.world.gameManager->SavePlayerData();  // must not reach past the three roads
}

}  // namespace
