#include "engine/store/PrefStore.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/store/Storage.h"
#include "engine/store/StoreTestSupport.h"

namespace {

TEST(PrefStore, ValuesOutliveTheStorageThatSetThem) {
  store_test::TempDir dir;
  {
    engine::Storage storage(dir.Path());
    EXPECT_EQ(storage.Prefs().LoadResult(), engine::LoadStatus::Missing);
    storage.Prefs().SetInt("Money", 120);
    storage.Prefs().SetInt("savedata", 1);
  }
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":120,"savedata":1})");
  engine::Storage storage(dir.Path());
  EXPECT_EQ(storage.Prefs().GetInt("Money", 0), 120);
  EXPECT_TRUE(storage.Prefs().HasKey("savedata"));
  EXPECT_FALSE(storage.Prefs().HasKey("firstopen"));
  EXPECT_EQ(storage.Prefs().GetInt("firstopen", -7), -7);
}

TEST(PrefStore, AChangeReachesDiskOneSecondAfterItWasMade) {
  store_test::TempDir dir;
  engine::Storage storage(dir.Path());
  engine::PrefStore& prefs = storage.Prefs();
  prefs.Tick(10.0);
  prefs.SetInt("Money", 5);
  prefs.Tick(10.5);
  prefs.SetInt("Money", 6);  // a second change does not push the deadline back
  prefs.Tick(10.99);
  storage.Writer().Flush();
  EXPECT_FALSE(dir.Has("prefs.json"));
  EXPECT_TRUE(prefs.HasUnsavedChanges());
  prefs.Tick(11.0);
  storage.Writer().Flush();
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":6})");
  EXPECT_FALSE(prefs.HasUnsavedChanges());

  // Setting a value it already has is no change.
  prefs.SetInt("Money", 6);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  prefs.SetInt("Money", 7);
  prefs.Flush();
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":7})");
}

TEST(PrefStore, KeepsTheGoodValuesOfAFileWithOddOnes) {
  store_test::TempDir dir;
  dir.Put("prefs.json", R"({"Money":55,"name":"x","big":1e20,"half":0.5,"list":[1]})");
  testing::internal::CaptureStderr();
  engine::Storage storage(dir.Path());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(storage.Prefs().LoadResult(), engine::LoadStatus::Loaded);
  EXPECT_EQ(storage.Prefs().GetInt("Money", 0), 55);
  for (const char* key : {"name", "big", "half", "list"}) {
    EXPECT_FALSE(storage.Prefs().HasKey(key)) << key;
    EXPECT_NE(log.find(std::string("ignoring preference in prefs.json: ") + key), std::string::npos)
        << log;
  }
}

TEST(PrefStore, ABrokenFileIsMovedAsideAndTheBackupUsed) {
  store_test::TempDir dir;
  dir.Put("prefs.json", R"({"Money":)");
  dir.Put("prefs.json.bak", R"({"Money":40})");
  testing::internal::CaptureStderr();
  engine::Storage storage(dir.Path());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(storage.Prefs().LoadResult(), engine::LoadStatus::LoadedFromBackup);
  EXPECT_EQ(storage.Prefs().GetInt("Money", 0), 40);
  ASSERT_EQ(dir.Starting("prefs.json.corrupt-").size(), 1u);
  EXPECT_EQ(dir.Get(dir.Starting("prefs.json.corrupt-")[0]), R"({"Money":)");
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":40})");
}

TEST(PrefStore, AFileLargerThanItsCapIsRefusedUnreadAndKeptAside) {
  store_test::TempDir dir;
  // Valid JSON, many keys: a few integers never take this much.
  std::string big = R"({"Money":77)";
  for (int i = 0; big.size() <= engine::PrefStore::kMaxFileBytes; ++i) big += ",\"k" + std::to_string(i) + "\":1";
  big += "}";
  dir.Put("prefs.json", big);
  dir.Put("prefs.json.bak", R"({"Money":40})");
  testing::internal::CaptureStderr();
  engine::Storage storage(dir.Path());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(storage.Prefs().LoadResult(), engine::LoadStatus::LoadedFromBackup);
  EXPECT_EQ(storage.Prefs().GetInt("Money", 0), 40);
  EXPECT_FALSE(storage.Prefs().HasKey("k0"));
  EXPECT_NE(log.find("larger than 65536 bytes"), std::string::npos) << log;
  ASSERT_EQ(dir.Starting("prefs.json.corrupt-").size(), 1u);
  EXPECT_EQ(dir.Get(dir.Starting("prefs.json.corrupt-")[0]), big);
}

TEST(PlayerPrefs, UsesTheStorageBoundToThisThread) {
  store_test::TempDir first;
  store_test::TempDir second;
  engine::Storage a(first.Path());
  engine::Storage b(second.Path());
  {
    engine::Storage::Bind bindA(a);
    engine::PlayerPrefs::SetInt("Money", 1);
    {
      engine::Storage::Bind bindB(b);
      EXPECT_FALSE(engine::PlayerPrefs::HasKey("Money"));
      engine::PlayerPrefs::SetInt("Money", 2);
    }
    EXPECT_EQ(engine::Storage::Current(), &a);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 1);
  }
  EXPECT_EQ(engine::Storage::Current(), nullptr);
  EXPECT_EQ(b.Prefs().GetInt("Money", 0), 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 9), 9);
  engine::PlayerPrefs::SetInt("Money", 3);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Money"));
  testing::internal::GetCapturedStderr();
}

}  // namespace
