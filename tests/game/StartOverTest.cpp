// Starting over from the settings panel: the question first, then the old progress moved
// aside (never deleted) and a game as on its first day.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"
#include "game/GameFixture.h"
#include "road/RoadManager.h"
#include "ui/UIManager.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

engine::Button& ButtonNamed(GameRun& run, const char* name) {
  engine::GameObject* object = run.scene->Find(name);
  EXPECT_NE(object, nullptr) << name;
  return *object->GetComponent<engine::Button>();
}

bool Shown(GameRun& run, const char* name) {
  engine::GameObject* object = run.scene->Find(name);
  return object != nullptr && object->activeInHierarchy();
}

TEST(StartOver, AsksFirstThenMovesTheProgressAsideAndStartsFresh) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  game.PlayerSaveData.numMapUnlock = 2;
  run.world.roads[0]->addPinCount = 4;
  run.world.roads[0]->RoadData = run.world.roads[0]->CaptureRoadData();
  game.SavePlayerData();
  // Written before the next save is queued, or the writer would take only the newer text
  // and make no backup.
  run.storage->Writer().Flush();
  game.SavePlayerData();  // a backup too
  engine::PlayerPrefs::SetInt("Money", 5000);
  run.Frames(2);

  // The button is in the settings panel, and a press only asks.
  UIManager& hud = *run.world.hud;
  hud.OpenUI(hud._settingUI);
  EXPECT_TRUE(Shown(run, "StartOver"));
  EXPECT_FALSE(Shown(run, "StartOverConfirm"));
  ButtonNamed(run, "StartOver").Click();
  EXPECT_TRUE(Shown(run, "StartOverConfirm"));
  ButtonNamed(run, "StartOverNo").Click();
  EXPECT_FALSE(Shown(run, "StartOverConfirm"));
  run.Frames(2);
  EXPECT_FALSE(run.storage->StartOverRequested());
  // Closing the panel with the question open forgets the question.
  ButtonNamed(run, "StartOver").Click();
  hud._settingUI->SetActive(false);
  hud.OpenUI(hud._settingUI);
  EXPECT_FALSE(Shown(run, "StartOverConfirm"));

  ButtonNamed(run, "StartOver").Click();
  ButtonNamed(run, "StartOverYes").Click();
  EXPECT_TRUE(run.storage->StartOverRequested());

  // What the app does at the end of that frame: the scene goes, the files go aside, a
  // fresh scene is built on the same storage.
  run.Frames(1);
  run.bind.reset();
  run.scene.reset();
  testing::internal::CaptureStderr();
  const std::string folder = run.storage->StartOver();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(folder.empty()) << err;
  EXPECT_NE(err.find(folder), std::string::npos) << err;
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), dir.Path());
  EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("startover-", 0), 0u);
  for (const char* file : {"playerdata.json", "playerdata.json.bak", "prefs.json"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / file)) << file;
  for (const char* file : {"playerdata.json", "playerdata.json.bak", "prefs.json", "prefs.json.bak"})
    EXPECT_FALSE(std::filesystem::exists(dir / file)) << file;
  const auto old = nlohmann::json::parse(ReadFile(std::filesystem::path(folder) / "playerdata.json"));
  EXPECT_EQ(old["numMapUnlock"], 2);
  EXPECT_EQ(old["roadsUnlock"][0]["addPinTimes"], 4);
  EXPECT_NE(ReadFile(std::filesystem::path(folder) / "prefs.json").find("\"Money\":5000"), std::string::npos);

  std::string error;
  run.scene = std::make_unique<engine::Scene>(run.storage.get());
  run.bind = std::make_unique<engine::Scene::Bind>(*run.scene);
  run.world = BuildGame(*run.scene, *LoadDefaultScene(&error));
  run.Frames(1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 120);
  EXPECT_EQ(run.world.gameManager->PlayerSaveData.numMapUnlock, 1);
  EXPECT_EQ(run.world.gameManager->currentMapId, 0);
  EXPECT_EQ(run.world.roads[0]->addPinCount, 0);
  EXPECT_EQ(run.world.roads[0]->BallsOnMap().size(), 1u);  // the start ball
  run.storage->Writer().Flush();
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "playerdata.json"))["numMapUnlock"], 1);
}

}  // namespace
