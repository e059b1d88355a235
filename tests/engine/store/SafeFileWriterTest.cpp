/*
 * Drives a writer that saves text on its own thread and checks what ends up in a temporary folder:
 * the newest text, the previous copy in a .bak file, and no leftover .tmp file. Tests queue work
 * with Write or Remove, then call Flush so the queue has been tried before they read the folder.
 * Flush returns even when a save failed, and that save stays queued for a retry. The disk-full
 * test calls the static WriteFileNow instead, with no queue.
 */
#include "engine/store/SafeFileWriter.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/StoreTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Collects what the writer reports, from its own thread.
class Messages {
 public:
  // The returned function keeps a pointer to this object, so Messages has to outlive the writer.
  // Tests declare it first, because locals are destroyed in reverse order.
  engine::SafeFileWriter::Reporter Reporter() {
    return [this](const std::string& line) {
      std::lock_guard lock(_mutex);
      _lines.push_back(line);
    };
  }
  // Hands out a copy, so a test can read it while the writer's thread appends more lines.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
  }

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _lines;
};

// Polls every 10 ms for up to 500 rounds, about 5 seconds, then checks one last time.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

TEST(SafeFileWriter, KeepsTheNewestTextAndThePreviousGoodCopy) {
  store_test::TempDir dir;
  engine::SafeFileWriter writer(dir.Path());
  writer.Write("save.json", "first");
  writer.Flush();
  // The thread may write some of these texts and skip others, so which "second" text becomes the
  // backup depends on timing.
  for (int i = 0; i < 50; ++i) writer.Write("save.json", "second " + std::to_string(i));
  writer.Flush();
  EXPECT_EQ(dir.Get("save.json"), "second 49");
  // Only whole copies that reached the file can be backups.
  const std::string backup = dir.Get("save.json.bak");
  EXPECT_TRUE(backup == "first" || backup.rfind("second ", 0) == 0) << backup;
  writer.Write("save.json", "third");
  writer.Flush();
  EXPECT_EQ(dir.Get("save.json"), "third");
  EXPECT_EQ(dir.Get("save.json.bak"), "second 49");
  EXPECT_FALSE(dir.Has("save.json.tmp"));
  EXPECT_FALSE(dir.Has("save.json.bak.tmp"));
}

TEST(SafeFileWriter, StopsOnlyAfterTheQueuedTextIsOnDisk) {
  store_test::TempDir dir;
  {
    // No Flush here: leaving the scope destroys the writer, and its destructor has to finish the
    // queue.
    engine::SafeFileWriter writer(dir.Path());
    writer.Write("a.json", "A");
    writer.Write("b.json", "B");
  }
  EXPECT_EQ(dir.Get("a.json"), "A");
  EXPECT_EQ(dir.Get("b.json"), "B");
}

TEST(SafeFileWriter, ARemovalQueuedAfterASaveWins) {
  store_test::TempDir dir;
  Messages messages;
  // The one-hour retry delay keeps a failed save from being tried again on its own during the
  // test.
  engine::SafeFileWriter writer(dir.Path(), messages.Reporter(), 1h);
  writer.Write("save.json", "old");
  writer.Flush();
  writer.Write("save.json", "current");
  writer.Flush();
  // A save that cannot be written stays queued until something replaces it.
  std::filesystem::create_directory(dir.File("save.json.tmp"));
  writer.Write("save.json", "newer");
  writer.Flush();
  EXPECT_EQ(writer.PendingWrite("save.json"), std::optional<bool>(true));
  writer.Remove("save.json");
  writer.Flush();
  EXPECT_EQ(writer.PendingWrite("save.json"), std::nullopt);
  EXPECT_FALSE(dir.Has("save.json"));
  // "current" replaced "old", which became the backup; the removal leaves that backup alone.
  EXPECT_EQ(dir.Get("save.json.bak"), "old");
  EXPECT_EQ(messages.Lines().back(), "pinspiral: deleted save.json");
}

TEST(SafeFileWriter, AFailedWriteKeepsTheOldFileReportsOnceAndRetries) {
  store_test::TempDir dir;
  Messages messages;
  engine::SafeFileWriter writer(dir.Path(), messages.Reporter(), 20ms);
  writer.Write("save.json", "old");
  writer.Flush();
  // Something in the way of the temporary file stops even root.
  std::filesystem::create_directory(dir.File("save.json.tmp"));
  writer.Write("save.json", "new");
  writer.Flush();
  EXPECT_EQ(dir.Get("save.json"), "old");
  writer.Write("save.json", "newer");
  writer.Flush();
  std::this_thread::sleep_for(100ms);  // several retries fail meanwhile
  // Both "new" and "newer" failed, along with their retries, yet only the first failure is
  // reported.
  ASSERT_EQ(messages.Lines().size(), 1u);
  EXPECT_EQ(messages.Lines()[0].rfind("pinspiral: could not save save.json: cannot create save.json.tmp", 0), 0u)
      << messages.Lines()[0];
  EXPECT_NE(messages.Lines()[0].find("; will retry"), std::string::npos);
  EXPECT_EQ(dir.Get("save.json"), "old");

  std::filesystem::remove(dir.File("save.json.tmp"));
  EXPECT_TRUE(WaitFor([&] { return dir.Get("save.json") == "newer"; }));
  // Waited for separately, since the file can be in place before the report arrives.
  EXPECT_TRUE(WaitFor([&] { return messages.Lines().size() == 2; }));
  EXPECT_EQ(messages.Lines().back(), "pinspiral: saved save.json again");
  EXPECT_EQ(dir.Get("save.json.bak"), "old");
}

TEST(SafeFileWriter, AFullDiskLeavesTheOldFileWholeAndNoTemporary) {
  store_test::TempDir dir;
  ASSERT_TRUE(engine::SafeFileWriter::WriteFileNow(dir.Path(), "save.json", "old", nullptr));
  // The file size limit acts like a full disk and binds root too; a child process takes
  // it so this one keeps writing freely.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Limits files to 64 bytes, so the 4096-byte text cannot fit. With SIGXFSZ ignored, the write
    // returns an error instead of killing the child.
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    // The outcome travels back as the exit status, because an expectation failing in the child
    // would not be counted in the parent.
    const bool wrote =
        engine::SafeFileWriter::WriteFileNow(dir.Path(), "save.json", std::string(4096, 'x'), &error);
    ::_exit(!wrote && error.find("cannot write save.json.tmp") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Get("save.json"), "old");
  EXPECT_FALSE(dir.Has("save.json.tmp"));
}

TEST(SafeFileWriter, RefusesNamesThatLeaveTheFolder) {
  store_test::TempDir dir;
  Messages messages;
  {
    engine::SafeFileWriter writer(dir.File("inner"), messages.Reporter());
    std::filesystem::create_directory(dir.File("inner"));
    // From "inner" this path would resolve to escaped.json in the outer folder, which is where the
    // check below looks.
    writer.Write("../escaped.json", "x");
  }
  EXPECT_FALSE(dir.Has("escaped.json"));
  ASSERT_EQ(messages.Lines().size(), 1u);
  EXPECT_NE(messages.Lines()[0].find("not a plain file name"), std::string::npos);
}

}  // namespace
