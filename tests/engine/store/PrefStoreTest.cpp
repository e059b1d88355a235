/*
 * Exercises the integer preferences kept in prefs.json by opening an engine::Storage on a
 * temporary folder, changing values through Prefs() and comparing the exact text on disk. Loading
 * happens while the Storage is constructed, so each case that needs existing files puts them there
 * first and captures stderr around the constructor. Saving is delayed: a change waits until the
 * time passed to Tick has moved on far enough, or until a flush or the end of the Storage forces
 * it out. The last cases cover leftover temporary files and the per-thread binding through which
 * PlayerPrefs finds its Storage.
 */
#include "engine/store/PrefStore.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "engine/store/StoreTestSupport.h"

namespace {

TEST(PrefStore, ValuesOutliveTheStorageThatSetThem) {
  store_test::TempDir dir;
  {
    // Nothing here ticks or flushes, so the text checked after the inner scope can only have been
    // written by the destruction of this Storage.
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
  // The fallback is -7 rather than 0 so that a missing key cannot be mistaken for a stored zero.
  EXPECT_EQ(storage.Prefs().GetInt("firstopen", -7), -7);
}

TEST(PrefStore, AChangeReachesDiskOneSecondAfterItWasMade) {
  store_test::TempDir dir;
  engine::Storage storage(dir.Path());
  engine::PrefStore& prefs = storage.Prefs();
  // Gives the store its current time before the change: set at 10.0, Money is due at 11.0. Had the
  // change at 10.5 restarted the delay, it would be due at 11.5 and the tick at 11.0 would write
  // nothing.
  prefs.Tick(10.0);
  prefs.SetInt("Money", 5);
  prefs.Tick(10.5);
  prefs.SetInt("Money", 6);  // a second change does not push the deadline back
  prefs.Tick(10.99);
  // Drains the writer first, so a missing file means that no write was handed over, not that one
  // is still under way.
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
  // Flushing the store itself needs no tick, and the file is compared straight afterwards, so the
  // write must be complete when this returns.
  prefs.Flush();
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":7})");
}

// A headless run's clock runs as fast as the machine plays: counted on it, the second's
// delay rewrote prefs.json for every second of play. Such a scene counts it on the clock
// it is given (the wall clock), and a scene without one on its own real time.
TEST(PrefStore, ASceneCountsTheSaveDelayOnItsStoreClock) {
  store_test::TempDir dir;
  engine::Storage storage(dir.Path());
  engine::PrefStore& prefs = storage.Prefs();
  {
    engine::Scene scene(&storage);
    // Static so that the lambda below can read it without a capture.
    static double now = 100.0;
    scene.storeClock = [] { return now; };
    scene.Tick(1.0);
    prefs.SetInt("Money", 1);
    // Adds 600 seconds of scene time while the clock stays at 100.0; if the steps were counted,
    // the change would have been saved long before the loop ended.
    for (int i = 0; i < 600; ++i) scene.Tick(1.0);  // ten minutes of play, no time on the clock
    EXPECT_TRUE(prefs.HasUnsavedChanges());
    now += 1.0;
    // The clock now reads 101.0, one second after the change. The step is only 1/60 s, so the save
    // cannot come from the step length.
    scene.Tick(1.0 / 60.0);
    EXPECT_FALSE(prefs.HasUnsavedChanges());
  }
  engine::Scene scene(&storage);
  // With no storeClock set, the steps themselves count: the two ticks after the change add 2.0
  // seconds, more than the one-second delay.
  scene.Tick(1.0);
  prefs.SetInt("Money", 2);
  scene.Tick(1.0);
  scene.Tick(1.0);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
}

TEST(PrefStore, KeepsTheGoodValuesOfAFileWithOddOnes) {
  store_test::TempDir dir;
  // Only Money is a whole number in range; the others are a string, a number far beyond any
  // integer type used here, a fraction and an array. There is no backup to supply them, so they
  // end up absent.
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
  // The rejected bytes are kept unchanged under the new name, while prefs.json is recreated from
  // the backup.
  EXPECT_EQ(dir.Get(dir.Starting("prefs.json.corrupt-")[0]), R"({"Money":)");
  EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":40})");
}

TEST(PrefStore, AFileLargerThanItsCapIsRefusedUnreadAndKeptAside) {
  store_test::TempDir dir;
  // Valid JSON, many keys: a few integers never take this much.
  std::string big = R"({"Money":77)";
  // Adds keys until the text is already past the cap, so the file is refused for its length alone.
  // Money is 77 here and 40 in the backup, which shows which copy was used.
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

// One value that cannot be used must not cost the player that value: it comes from the
// backup, and the backup is not replaced by the file that failed to read.
TEST(PrefStore, AnUnusableValueComesFromTheBackupWhichIsKept) {
  // A string, a number above the 32-bit maximum of 2147483647, a fraction, a null and an array:
  // each parses as JSON but is no usable integer.
  for (const char* bad : {R"("lots")", "1e12", "12.5", "null", "[7]"}) {
    SCOPED_TRACE(bad);
    store_test::TempDir dir;
    const std::string main = std::string(R"({"Money":)") + bad + R"(,"firstopen":1,"savedata":1})";
    dir.Put("prefs.json", main);
    dir.Put("prefs.json.bak", R"({"Money":4200,"firstopen":1,"savedata":1})");
    testing::internal::CaptureStderr();
    {
      engine::Storage storage(dir.Path());
      EXPECT_EQ(storage.Prefs().GetInt("Money", 0), 4200);
      EXPECT_EQ(storage.Prefs().GetInt("savedata", 0), 1);
      // Equal to the value already loaded, so it must not disturb the outcome; the 4300 that
      // follows is the real change.
      storage.Prefs().SetInt("firstopen", 1);
      storage.Prefs().SetInt("Money", 4300);
      storage.Prefs().Flush();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Money"), std::string::npos) << log;
    EXPECT_NE(log.find("prefs.json.bak"), std::string::npos) << log;
    EXPECT_EQ(dir.Get("prefs.json"), R"({"Money":4300,"firstopen":1,"savedata":1})");
    // The file that failed to read never became the backup.
    EXPECT_EQ(dir.Get("prefs.json.bak"), R"({"Money":4200,"firstopen":1,"savedata":1})");
  }
}

TEST(PrefStore, AValueUnusableInBothCopiesIsLeftOutAndSaidSo) {
  store_test::TempDir dir;
  dir.Put("prefs.json", R"({"Money":"lots","savedata":1})");
  // A fraction is as unusable as a string, so neither copy can supply Money. Only that key is
  // lost: savedata still loads.
  dir.Put("prefs.json.bak", R"({"Money":-0.5,"savedata":1})");
  testing::internal::CaptureStderr();
  engine::Storage storage(dir.Path());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(storage.Prefs().HasKey("Money"));
  EXPECT_EQ(storage.Prefs().GetInt("savedata", 0), 1);
  EXPECT_NE(log.find("Money"), std::string::npos) << log;
}

// What a write killed half-way leaves behind is removed when the next run starts.
TEST(Storage, RemovesLeftoverTemporaryFilesAtStart) {
  store_test::TempDir dir;
  dir.Put("playerdata.json.tmp", "{\"soundOn\":tr");
  // This one holds complete JSON, unlike the cut-off text above, so removal cannot depend on the
  // content being broken. notes.txt shows that unrelated files stay.
  dir.Put("prefs.json.bak.tmp", "{}");
  dir.Put("prefs.json", R"({"Money":3})");
  dir.Put("notes.txt", "mine");
  engine::Storage storage(dir.Path());
  EXPECT_FALSE(dir.Has("playerdata.json.tmp"));
  EXPECT_FALSE(dir.Has("prefs.json.bak.tmp"));
  EXPECT_EQ(dir.Get("notes.txt"), "mine");
  EXPECT_EQ(storage.Prefs().GetInt("Money", 0), 3);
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
      // Money is 1 in the outer storage, so finding no key proves that the innermost binding is
      // the one used.
      EXPECT_FALSE(engine::PlayerPrefs::HasKey("Money"));
      engine::PlayerPrefs::SetInt("Money", 2);
    }
    // Ending the inner binding brings back the outer one instead of leaving the thread unbound.
    EXPECT_EQ(engine::Storage::Current(), &a);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 0), 1);
  }
  EXPECT_EQ(engine::Storage::Current(), nullptr);
  EXPECT_EQ(b.Prefs().GetInt("Money", 0), 2);
  testing::internal::CaptureStderr();
  // With nothing bound, a read returns its fallback and a write is dropped, so the key is still
  // absent after SetInt.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", 9), 9);
  engine::PlayerPrefs::SetInt("Money", 3);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Money"));
  testing::internal::GetCapturedStderr();
}

}  // namespace
