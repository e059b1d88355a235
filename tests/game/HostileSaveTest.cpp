// A save edited by hand or by a hostile tool: whatever it claims, the start holds every
// count, size and number to what the scene allows, says so once, and keeps what the
// player had wherever it can.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bench/FullRoad.h"
#include "core/GameManager.h"
#include "engine/path/Path.h"
#include "engine/store/JsonSerializer.h"
#include "game/GameFixture.h"
#include "road/RoadManager.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using Json = nlohmann::ordered_json;

Json FirstStartSave(const TempDir& dir) {
  { GameRun first(dir.Str()); }
  return Json::parse(ReadFile(dir / "playerdata.json"));
}

std::size_t CountStarting(const TempDir& dir, const std::string& prefix) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

Json Point(float x, float y, float z) { return Json{{"x", x}, {"y", y}, {"z", z}}; }

TEST(HostileSave, EveryCountAndNumberIsHeldToWhatTheSceneAllows) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    std::function<void(GameRun&)> check;
    const char* says;  // a piece of the one message about it
  };
  const Case cases[] = {
      {"expendTimes past the road's limit",
       [](Json& save) { save["roadsUnlock"][0]["expendTimes"] = 2147483647; },
       [](GameRun& run) { EXPECT_EQ(run.world.roads[0]->expandTimes, run.world.roads[0]->roadModel.MaxExpends); },
       "expendTimes 2147483647 taken as 5"},
      {"road records past the scene's maps",
       [](Json& save) {
         const Json record = save["roadsUnlock"][0];
         for (int i = 0; i < 50; ++i) save["roadsUnlock"].push_back(record);
       },
       [](GameRun& run) {
         EXPECT_EQ(run.world.gameManager->PlayerSaveData.roadsUnlock.size(), 3u);
         run.world.gameManager->SavePlayerData();
         run.storage->Writer().Flush();
       },
       "51 road records for 3 maps"},
      {"5,000 identical road points",
       [](Json& save) {
         Json points = Json::array();
         for (int i = 0; i < 5000; ++i) points.push_back(Point(1.0f, 2.0f, 3.0f));
         save["roadsUnlock"][0]["roadModelPoints"] = points;
       },
       [](GameRun& run) {
         EXPECT_EQ(run.world.roads[0]->_refSpline[0]->GetPointCount(), 15u) << "the set-up road stays";
       },
       "the road keeps its set-up shape"},
      {"a position far off any road",
       [](Json& save) { save["roadsUnlock"][0]["roadModelPoints"][0]["x"] = 3e38; },
       [](GameRun& run) { EXPECT_LT(std::abs(run.world.roads[0]->_refSpline[0]->GetPoint(0).position.x), 100.0f); },
       "far off any road"},
      {"pins past the pin limit",
       [](Json& save) { save["roadsUnlock"][0]["numOfPin"] = 1000000; },
       [](GameRun& run) { EXPECT_EQ(run.world.roads[0]->PinsOnMap().size(), 6u); },
       "numOfPin 1000000 taken as 6"},
      {"balls past the ball limit",
       [](Json& save) {
         Json balls = Json::array();
         for (int i = 0; i < 1000; ++i) balls.push_back(Json{{"Map", 0}, {"BType", i % 8}, {"Income", 1}});
         save["roadsUnlock"][0]["balls"] = balls;
       },
       [](GameRun& run) { EXPECT_EQ(run.world.roads[0]->BallsOnMap().size(), 10u); },
       "1000 balls taken as 10"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Json save = FirstStartSave(dir);
    c.edit(save);
    WriteFile(dir / "playerdata.json", save.dump());
    testing::internal::CaptureStderr();
    {
      GameRun run(dir.Str());
      c.check(run);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.says), std::string::npos) << c.name << ": " << log;
    // Said once, not at every save or frame.
    EXPECT_EQ(log.find(c.says), log.rfind(c.says)) << c.name << ": " << log;
    const Json after = Json::parse(ReadFile(dir / "playerdata.json"));
    EXPECT_LE(after["roadsUnlock"].size(), 3u) << c.name;
  }
}

TEST(HostileSave, AFileLargerThanTheSceneAllowsIsRefusedUnreadAndKeptAside) {
  TempDir dir;
  Json save = FirstStartSave(dir);
  save["roadsUnlock"][0]["expendTimes"] = 1;
  WriteFile(dir / "prefs.json", R"({"Money":4321,"savedata":1})");
  std::size_t cap = 0;
  {
    GameRun probe(dir.Str());
    cap = probe.world.gameManager->MaxSaveBytes();
  }
  // Valid JSON, padded by a member the game does not know to one byte past the cap.
  save["padding"] = "";
  const std::size_t base = save.dump().size();
  save["padding"] = std::string(cap + 1 - base, 'x');
  const std::string text = save.dump();
  ASSERT_EQ(text.size(), cap + 1);
  WriteFile(dir / "playerdata.json", text);
  std::filesystem::remove(dir / "playerdata.json.bak");
  testing::internal::CaptureStderr();
  {
    GameRun run(dir.Str());
    EXPECT_EQ(run.world.roads[0]->expandTimes, 0) << "the roads start afresh";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 4321) << "the money stays";
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("larger than " + std::to_string(cap) + " bytes"), std::string::npos) << log;
  ASSERT_EQ(CountStarting(dir, "playerdata.json.corrupt-"), 1u) << "the old file survives aside";
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().rfind("playerdata.json.corrupt-", 0) == 0) {
      EXPECT_EQ(ReadFile(entry.path()), text);
    }
  }
}

TEST(HostileSave, AFullyGrownRoadFitsTheLimitsAndComesBackByteForByte) {
  TempDir dir;
  std::string saved;
  {
    GameRun run(dir.Str());
    ASSERT_TRUE(full_road::Grow(*run.world.roads[0], [&] { run.Frames(1); }));
    run.world.roads[0]->SaveRoadData();
    run.storage->Writer().Flush();
    saved = ReadFile(dir / "playerdata.json");
  }
  testing::internal::CaptureStderr();
  GameRun again(dir.Str());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("taken as"), std::string::npos) << log;
  EXPECT_EQ(log.find("set-up shape"), std::string::npos) << log;
  EXPECT_LT(saved.size(), again.world.gameManager->MaxSaveBytes());
  EXPECT_EQ(engine::ToJsonText(again.world.gameManager->PlayerSaveData), saved);
  // The road itself holds all of it again, not a clamped copy.
  EXPECT_EQ(engine::ToJsonText(*again.world.roads[0]->CaptureRoadData()),
            engine::ToJsonText(*again.world.gameManager->PlayerSaveData.roadsUnlock[0]));
}

}  // namespace
