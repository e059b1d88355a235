/*
 * Checks a sink that turns logged analytics events into lines of JSON, using real files in a
 * temporary folder. The cases log through the sink, then read the file back as raw text or line by
 * line through a parser that throws on a malformed line. Each read follows a Flush or the sink's
 * destruction, because lines logged before that need not be on disk yet. Cases that check times
 * pass in their own clock, so the expected stamps are exact.
 */
#include "engine/platform/LocalAnalyticsSink.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

using engine::AnalyticsParam;
using engine::LocalAnalyticsSink;
using testing_support::TempDir;

std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  // A file that cannot be opened yields an empty list, so a missing file shows up as a wrong line
  // count and not as an exception.
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(LocalAnalyticsSink, EachEventIsOneWellFormedLineWithTimeServiceNameAndParams) {
  TempDir dir;
  double now = 12.5;
  {
    // The clock captures now by reference, so each later assignment to it sets the stamp of the
    // next event.
    LocalAnalyticsSink sink(dir.Str(), [&now] { return now; });
    sink.Log("firebase", "checkpoint_00", {});
    // Needs 17 significant digits to survive the trip through text: cut to 15 it would read back
    // as 30.0000000000005, which is a different double.
    now = 30.000000000000504;
    sink.Log("gameanalytics", "progression",
             {{"status", std::string("Complete")}, {"score", std::int64_t{-42}}, {"big", std::int64_t{1} << 53}});
    now = 31.0;
    // An unescaped newline here would split the event over two lines and break the
    // one-event-per-line rule that Lines depends on.
    sink.Log("firebase", "odd \"name\"\\\n\t\x01", {{"text", std::string("caf\xc3\xa9 \"x\"")}});
    EXPECT_EQ(sink.EventCount(), 3);
  }
  const std::string text = testing_support::ReadFile(dir / LocalAnalyticsSink::kFileName);
  // Comparing raw text pins the key order and spacing, which a comparison of parsed objects would
  // not notice.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            R"({"time":12.5,"service":"firebase","name":"checkpoint_00","params":{}})");
  const std::vector<nlohmann::json> lines = Lines(dir / LocalAnalyticsSink::kFileName);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["time"].get<double>(), 30.000000000000504) << "time keeps every digit";
  EXPECT_EQ(lines[1]["service"], "gameanalytics");
  EXPECT_EQ(lines[1]["params"]["status"], "Complete");
  EXPECT_EQ(lines[1]["params"]["score"].get<std::int64_t>(), -42);
  EXPECT_EQ(lines[1]["params"]["big"].get<std::int64_t>(), std::int64_t{1} << 53);
  EXPECT_EQ(lines[2]["name"], "odd \"name\"\\\n\t\x01");
  EXPECT_EQ(lines[2]["params"]["text"], "caf\xc3\xa9 \"x\"");
}

TEST(LocalAnalyticsSink, ASecondRunAppendsToTheFirstRunsLines) {
  TempDir dir;
  for (int run = 0; run < 2; ++run) {
    LocalAnalyticsSink sink(dir.Str(), [run] { return static_cast<double>(run); });
    for (int i = 0; i < 1000; ++i) sink.Log("firebase", "event_" + std::to_string(i), {});
    sink.Flush();
    // The count is taken while the sink is still open, so Flush alone must get the lines to disk:
    // 1000 in run 0, 2000 in run 1.
    EXPECT_EQ(Lines(dir / LocalAnalyticsSink::kFileName).size(), 1000u * static_cast<std::size_t>(run + 1));
  }
  const std::vector<nlohmann::json> lines = Lines(dir / LocalAnalyticsSink::kFileName);
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_EQ(lines[999]["name"], "event_999");
  EXPECT_EQ(lines[999]["time"], 0.0);
  EXPECT_EQ(lines[1000]["name"], "event_0");
  EXPECT_EQ(lines[1000]["time"], 1.0);
}

TEST(LocalAnalyticsSink, AFailingDiskIsReportedOnceAndItsLinesWaitForItToComeBack) {
  TempDir dir;
  // Left uncreated until later in the test, which is what makes the first writes fail.
  const std::filesystem::path folder = dir / "not-yet";
  std::mutex mutex;
  std::vector<std::string> messages;
  {
    LocalAnalyticsSink sink(folder.string(), [] { return 1.0; }, [&](const std::string& line) {
      // The lock allows for the sink reporting from a thread other than the test's.
      const std::lock_guard lock(mutex);
      messages.push_back(line);
    });
    for (int i = 0; i < 3; ++i) {
      sink.Log("firebase", "early_" + std::to_string(i), {});
      sink.Flush();
    }
    EXPECT_EQ(sink.EventCount(), 3);
    {
      // The inner scope frees the mutex before the next Flush, which could otherwise wait forever
      // on a report blocked by this lock.
      const std::lock_guard lock(mutex);
      ASSERT_EQ(messages.size(), 1u) << "one message for the whole failure";
      EXPECT_NE(messages[0].find("cannot write"), std::string::npos) << messages[0];
    }
    std::filesystem::create_directories(folder);
    sink.Log("firebase", "late", {});
    sink.Flush();
  }
  const std::vector<nlohmann::json> lines = Lines(folder / LocalAnalyticsSink::kFileName);
  // Three early events plus the late one, in the order they were logged.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["name"], "early_0");
  EXPECT_EQ(lines[3]["name"], "late");
}

// A run that ended on a full disk (or was killed mid-write) may leave half a line: the
// next start cuts it off before it appends anything.
TEST(LocalAnalyticsSink, ATornLastLineIsCutOffAtStart) {
  TempDir dir;
  const std::string whole = R"({"time":1.0,"service":"firebase","name":"kept","params":{}})";
  for (const std::string& torn : {std::string(R"({"time":2.0,"serv)"), std::string("{")}) {
    testing_support::WriteFile(dir / LocalAnalyticsSink::kFileName, whole + "\n" + torn);
    {
      LocalAnalyticsSink sink(dir.Str(), [] { return 3.0; }, [](const std::string&) {});
      sink.Log("firebase", "next", {});
    }
    const std::vector<nlohmann::json> lines = Lines(dir / LocalAnalyticsSink::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "kept");
    EXPECT_EQ(lines[1]["name"], "next");
  }
  // Nothing but a torn line: the file is emptied.
  testing_support::WriteFile(dir / LocalAnalyticsSink::kFileName, R"({"time")");
  { LocalAnalyticsSink sink(dir.Str(), [] { return 3.0; }, [](const std::string&) {}); }
  // No event was logged, so opening and closing the sink is enough to remove the torn text.
  EXPECT_EQ(testing_support::ReadFile(dir / LocalAnalyticsSink::kFileName), "");
}

TEST(LocalAnalyticsSink, WithoutADirectoryEventsAreOnlyCounted) {
  LocalAnalyticsSink sink("");
  sink.Log("facebook", "activate_app", {});
  sink.Flush();
  EXPECT_EQ(sink.EventCount(), 1);
  EXPECT_TRUE(sink.FilePath().empty());
}

}  // namespace
