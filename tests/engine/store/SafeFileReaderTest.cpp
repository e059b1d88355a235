/*
 * Checks how a stored file is read back when it or its backup is missing, rejected, unreadable or
 * too long. ReadWithRecovery offers the text of the main file to a callback and turns to the .bak
 * copy when that fails; rejected copies are renamed with a .corrupt- suffix, and a good backup is
 * put back under the main name. The remaining cases test the two steps on their own: reading with
 * a size cap, and moving a file aside without overwriting an earlier one.
 */
#include "engine/store/SafeFileReader.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/store/StoreTestSupport.h"

namespace {

// Accepts a text only when it starts with "good", and remembers the last one it took.
struct Acceptor {
  // Stays empty until a text is accepted, which is what the empty strings in the table of cases
  // stand for.
  std::string taken;
  // The returned function captures this, so the Acceptor must outlive every call made through it.
  engine::AcceptText Fn() {
    return [this](std::string_view text, std::string* error) {
      // substr shortens its count to the text available, so an empty or very short text is simply
      // refused.
      if (text.substr(0, 4) != "good") {
        *error = "not good";
        return false;
      }
      // Copies the characters, because the view need not stay valid after the call.
      taken = std::string(text);
      return true;
    };
  }
};

TEST(ReadWithRecovery, FallsBackOnTheBackupAndNeverDeletesABadCopy) {
  struct Case {
    // nullopt means that the file does not exist, before the read here and after it in mainAfter
    // and backupAfter.
    std::optional<std::string> main, backup;
    engine::LoadStatus status;
    std::string taken;                  // text handed to the game
    std::optional<std::string> mainAfter, backupAfter;
    std::size_t movedAside;             // how many copies were put aside
  };
  // A good main file leaves even a bad backup where it is, as in the third row. With "bad 1" and
  // "good 0", the main copy is moved aside and the backup's text then stands under both names. Two
  // bad copies are both moved, leaving neither name in place.
  const Case cases[] = {
      {std::nullopt, std::nullopt, engine::LoadStatus::Missing, "", std::nullopt, std::nullopt, 0},
      {"good 1", std::nullopt, engine::LoadStatus::Loaded, "good 1", "good 1", std::nullopt, 0},
      {"good 1", "bad 0", engine::LoadStatus::Loaded, "good 1", "good 1", "bad 0", 0},
      {"bad 1", std::nullopt, engine::LoadStatus::Unusable, "", std::nullopt, std::nullopt, 1},
      {"bad 1", "good 0", engine::LoadStatus::LoadedFromBackup, "good 0", "good 0", "good 0", 1},
      {std::nullopt, "good 0", engine::LoadStatus::LoadedFromBackup, "good 0", "good 0", "good 0", 0},
      {"bad 1", "bad 0", engine::LoadStatus::Unusable, "", std::nullopt, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    store_test::TempDir dir;
    engine::DataDirectory directory(dir.Path());
    if (c.main) dir.Put("save.json", *c.main);
    if (c.backup) dir.Put("save.json.bak", *c.backup);
    Acceptor acceptor;
    const std::string label = c.main.value_or("-") + " / " + c.backup.value_or("-");
    EXPECT_EQ(engine::ReadWithRecovery(directory, "save.json", acceptor.Fn()), c.status) << label;
    EXPECT_EQ(acceptor.taken, c.taken) << label;
    EXPECT_EQ(dir.Has("save.json") ? std::optional(dir.Get("save.json")) : std::nullopt, c.mainAfter)
        << label;
    EXPECT_EQ(dir.Has("save.json.bak") ? std::optional(dir.Get("save.json.bak")) : std::nullopt,
              c.backupAfter)
        << label;
    const auto aside = dir.Starting("save.json.corrupt-");
    const auto backupAside = dir.Starting("save.json.bak.corrupt-");
    // Both prefixes are counted because a name starting with save.json.bak.corrupt- does not match
    // save.json.corrupt-.
    EXPECT_EQ(aside.size() + backupAside.size(), c.movedAside) << label;
    // A moved main copy exists only in rows that supplied one, so c.main holds a value here.
    if (!aside.empty()) {
      EXPECT_EQ(dir.Get(aside[0]), *c.main) << label;
    }
  }
}

TEST(ReadWithRecovery, NamesTheBadFileAndWhereItWent) {
  store_test::TempDir dir;
  engine::DataDirectory directory(dir.Path());
  dir.Put("save.json", "{broken");
  dir.Put("save.json.bak", "good");
  Acceptor acceptor;
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::ReadWithRecovery(directory, "save.json", acceptor.Fn()),
            engine::LoadStatus::LoadedFromBackup);
  const std::string log = testing::internal::GetCapturedStderr();
  const auto aside = dir.Starting("save.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  // The message gives the full path of the bad file, the acceptor's own reason in brackets and the
  // bare name of the new file.
  EXPECT_NE(log.find(dir.File("save.json") + " is unusable (not good); moved it aside to " + aside[0]),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("restored " + dir.File("save.json") + " from its backup"), std::string::npos) << log;
}

TEST(ReadWithRecovery, AFolderInPlaceOfTheFileIsMovedAsideLikeAnyUnreadableCopy) {
  store_test::TempDir dir;
  engine::DataDirectory directory(dir.Path());
  // A folder cannot be read as text, but it can be renamed, which frees the name for the restored
  // backup.
  std::filesystem::create_directory(dir.File("prefs.json"));
  dir.Put("prefs.json.bak", "good");
  Acceptor acceptor;
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::ReadWithRecovery(directory, "prefs.json", acceptor.Fn()),
            engine::LoadStatus::LoadedFromBackup);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dir.Get("prefs.json"), "good");
  EXPECT_EQ(dir.Starting("prefs.json.corrupt-").size(), 1u);
}

// The cap is inclusive: with a cap of 1000, a file of 1000 bytes is read and one of 1001 is
// refused.
TEST(ReadWholeFile, ReadsUpToItsCapAndRefusesAnythingLonger) {
  store_test::TempDir dir;
  dir.Put("exact", std::string(1000, 'a'));
  dir.Put("over", std::string(1001, 'a'));
  struct Case {
    std::string path;
    bool read;
  } const cases[] = {
      {dir.File("exact"), true},
      {dir.File("over"), false},
      // No size up front and no end: read only until it passes the cap.
      {"/dev/zero", false},
  };
  for (const Case& c : cases) {
    // A starting value that no file contains, so a refused read can be seen to leave the caller's
    // text untouched.
    std::string text = "before";
    std::string error;
    EXPECT_EQ(engine::ReadWholeFile(c.path, text, &error, 1000), c.read) << c.path;
    if (c.read) {
      EXPECT_EQ(text.size(), 1000u) << c.path;
    } else {
      EXPECT_EQ(text, "before") << c.path;
      EXPECT_EQ(error, "larger than 1000 bytes") << c.path;
    }
  }
}

TEST(MoveAside, NeverReplacesAnEarlierMovedAsideCopy) {
  store_test::TempDir dir;
  std::vector<std::string> targets;
  for (int i = 0; i < 3; ++i) {
    dir.Put("save.json", "copy " + std::to_string(i));
    std::string error;
    // Returns the path of the moved file; an empty result means failure, with the reason in error.
    targets.push_back(engine::MoveAside(dir.File("save.json"), &error));
    ASSERT_FALSE(targets.back().empty()) << error;
  }
  // Compares the contents only after all three moves, so a later move that replaced an earlier
  // copy would show up here.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dir.Get(std::filesystem::path(targets[i]).filename().string()), "copy " + std::to_string(i));
  EXPECT_FALSE(dir.Has("save.json"));
}

}  // namespace
