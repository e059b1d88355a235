// The game's storage helper over the engine store (it lives in core/, its disk behaviour
// is the store's).
#include "core/VelkUtilies.h"

#include <string>

#include <gtest/gtest.h>

#include "core/PlayerData.h"
#include "engine/store/StoreTestSupport.h"

namespace {

// Members are built top to bottom: the store needs the directory's path and the bind needs the
// store. They are torn down in reverse, so the directory outlives everything that writes into it.
class VelkUtiliesTest : public testing::Test {
 protected:
  store_test::TempDir dir;
  engine::Storage storage{dir.Path()};
  engine::Storage::Bind bind{storage};
};

TEST_F(VelkUtiliesTest, LoadingWithoutAFileWritesTheRecordThere) {
  PlayerData player;
  player.numMapUnlock = 1;
  EXPECT_EQ(VelkUtilies::LoadData("save.json", player), engine::LoadStatus::Missing);
  // This must hold before the flush below: a save counts as existing as soon as it is requested,
  // not only once it is on disk.
  EXPECT_TRUE(VelkUtilies::CheckExitsData("save.json"));
  storage.Writer().Flush();
  EXPECT_EQ(dir.Get("save.json"), engine::ToJsonText(player));
  EXPECT_EQ(VelkUtilies::GetDataPath("save.json"), dir.File("save.json"));
}

TEST_F(VelkUtiliesTest, ASaveReadsBackAndCarriesTheMoneyWithIt) {
  PlayerData saved;
  saved.numMapUnlock = 2;
  saved.roadsUnlock = {std::make_shared<RoadControlData>()};
  saved.roadsUnlock[0]->numOfPin = 3;
  engine::PlayerPrefs::SetInt("Money", 500);
  VelkUtilies::SaveData(saved, "save.json");
  // Changes after the call are not part of that save.
  saved.numMapUnlock = 3;
  // Saving the record also saves the prefs, so the 500 set above is no longer pending.
  EXPECT_FALSE(storage.Prefs().HasUnsavedChanges());

  PlayerData loaded;
  // A value the saved record does not have. It must come back as 0, which shows that a load
  // replaces the whole record and does not merge into it.
  loaded.retentionDay = 4;
  EXPECT_EQ(VelkUtilies::LoadData("save.json", loaded), engine::LoadStatus::Loaded);
  EXPECT_EQ(loaded.numMapUnlock, 2);
  EXPECT_EQ(loaded.retentionDay, 0);
  ASSERT_EQ(loaded.roadsUnlock.size(), 1u);
  EXPECT_EQ(loaded.roadsUnlock[0]->numOfPin, 3);
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":500})");
}

TEST_F(VelkUtiliesTest, ACorruptSaveLeavesTheRecordAloneAndTheBackupIsUsed) {
  PlayerData first;
  first.numMapUnlock = 1;
  VelkUtilies::SaveData(first, "save.json");
  storage.Writer().Flush();
  first.numMapUnlock = 2;
  VelkUtilies::SaveData(first, "save.json");
  storage.Writer().Flush();
  // The text is valid JSON, but the field holds a word where a number belongs. Of the two flushed
  // saves, the second turned the first into the backup, so the load below must give 1 and not 2.
  dir.Put("save.json", R"({"numMapUnlock":"many"})");

  PlayerData loaded;
  loaded.retentionDay = 8;
  testing::internal::CaptureStderr();
  EXPECT_EQ(VelkUtilies::LoadData("save.json", loaded), engine::LoadStatus::LoadedFromBackup);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.numMapUnlock, 1);
  EXPECT_EQ(loaded.retentionDay, 0);
}

TEST_F(VelkUtiliesTest, DeletingRemovesTheSaveButKeepsItsBackup) {
  PlayerData player;
  VelkUtilies::SaveData(player, "save.json");
  storage.Writer().Flush();
  VelkUtilies::SaveData(player, "save.json");
  storage.Writer().Flush();
  // Not flushed on purpose: the delete that follows must also win over a save that may still be
  // queued. The two flushed saves before it are what put a backup on disk.
  VelkUtilies::SaveData(player, "save.json");
  VelkUtilies::DeleteExitsSaveData("save.json");
  EXPECT_FALSE(VelkUtilies::CheckExitsData("save.json"));
  storage.Writer().Flush();
  EXPECT_FALSE(dir.Has("save.json"));
  EXPECT_TRUE(dir.Has("save.json.bak"));
}

TEST_F(VelkUtiliesTest, RefusesNamesThatAreNotPlainFileNames) {
  PlayerData player;
  player.numMapUnlock = 5;
  testing::internal::CaptureStderr();
  for (const std::string name : {"../save.json", "a/b", "", ".."}) {
    VelkUtilies::SaveData(player, name);
    EXPECT_EQ(VelkUtilies::LoadData(name, player), engine::LoadStatus::Unusable) << name;
    EXPECT_FALSE(VelkUtilies::CheckExitsData(name)) << name;
    VelkUtilies::DeleteExitsSaveData(name);
    EXPECT_EQ(VelkUtilies::GetDataPath(name), "") << name;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  storage.Writer().Flush();
  // The loads in the loop were handed this same record, so an unusable name must leave it
  // untouched.
  EXPECT_EQ(player.numMapUnlock, 5);
  EXPECT_TRUE(dir.Starting("").empty());
  EXPECT_NE(log.find("refusing to save '../save.json': not a plain file name"), std::string::npos) << log;
}

}  // namespace
