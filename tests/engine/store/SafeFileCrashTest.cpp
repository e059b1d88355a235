// A process killed at any moment while it saves leaves a file that the next start reads.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/store/SafeFileWriter.h"
#include "engine/store/StoreTestSupport.h"

namespace {

// Large enough that a write takes a while, so the kills land in the middle of them.
std::string SaveText(int generation) {
  nlohmann::json save;
  save["generation"] = generation;
  save["padding"] = std::string(static_cast<std::size_t>(200000 + generation % 7 * 1000), 'x');
  return save.dump();
}

[[noreturn]] void SaveForever(const std::string& folder) {
  engine::SafeFileWriter writer(folder, [](const std::string&) {});
  for (int generation = 1;; ++generation) {
    writer.Write("playerdata.json", SaveText(generation));
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

int ReadGeneration(const std::string& text) {
  const auto save = nlohmann::json::parse(text, nullptr, false);
  if (save.is_discarded() || !save.contains("generation")) return -1;
  return save["generation"].get<int>();
}

TEST(SafeFileCrash, EveryKillLeavesAReadableSaveAndItsBackup) {
  store_test::TempDir dir;
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> delayMs(2, 40);
  int lastSeen = 0;
  int kills = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ++kills;
    // A kill between the two renames of a write leaves only the backup, which the next
    // start reads in place of the save.
    const char* newest = dir.Has("playerdata.json") ? "playerdata.json" : "playerdata.json.bak";
    if (!dir.Has(newest)) {
      EXPECT_EQ(lastSeen, 0) << "the save vanished after round " << round;
      continue;
    }
    const int generation = ReadGeneration(dir.Get(newest));
    EXPECT_GT(generation, 0) << "a torn save after round " << round;
    if (dir.Has("playerdata.json.bak")) {
      EXPECT_GT(ReadGeneration(dir.Get("playerdata.json.bak")), 0);
    }
    lastSeen = generation;
  }
  EXPECT_EQ(kills, 25);
  if (lastSeen == 0) {
    // A slow machine (or an emulator) may not finish one save in the short rounds: give
    // one child the time to finish one, then kill it too.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(dir.Path());
    for (int waited = 0; waited < 1000 && !dir.Has("playerdata.json"); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (dir.Has("playerdata.json")) lastSeen = ReadGeneration(dir.Get("playerdata.json"));
  }
  EXPECT_GT(lastSeen, 0) << "no save ever completed";
}

// Small files, as the game writes them, so most kills land between the steps of a write
// rather than inside one: the backup must never be a second name of the save itself.
TEST(SafeFileCrash, TheBackupIsAlwaysAFileOfItsOwn) {
  store_test::TempDir dir;
  std::mt19937 random(99);
  std::uniform_int_distribution<int> delayUs(300, 6000);
  int bothSeen = 0;
  bool seenAny = false;
  for (int round = 0; round < 150; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int generation = 1;; ++generation) {
        std::string text = "{\"generation\":" + std::to_string(generation) + "}";
        engine::SafeFileWriter::WriteFileNow(dir.Path(), "prefs.json", text, nullptr);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    struct stat save {};
    struct stat backup {};
    const bool hasSave = ::stat(dir.File("prefs.json").c_str(), &save) == 0;
    const bool hasBackup = ::stat(dir.File("prefs.json.bak").c_str(), &backup) == 0;
    // Once a write has finished, one copy or the other is always there.
    EXPECT_TRUE(hasSave || hasBackup || !seenAny) << "round " << round;
    seenAny |= hasSave || hasBackup;
    if (hasSave && hasBackup) {
      ++bothSeen;
      EXPECT_NE(save.st_ino, backup.st_ino) << "the backup is the save itself after round " << round;
      EXPECT_EQ(backup.st_nlink, 1u) << "round " << round;
    }
    for (const char* name : {"prefs.json", "prefs.json.bak"}) {
      if (dir.Has(name)) {
        EXPECT_GT(ReadGeneration(dir.Get(name)), 0) << name << " after round " << round;
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(bothSeen, 0);
}

}  // namespace
