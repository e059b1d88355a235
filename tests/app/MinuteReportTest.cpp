// The minute report's file while the run goes on: each minute's row reaches the disk as
// it is made, and the run's end leaves exactly the text of its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MinuteReport.h"
#include "game/GameFixture.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(MinuteReport, EachRowReachesTheFileAsItIsMadeAndTheEndWritesTheRowsAsTheyAre) {
  TempDir dir;
  const std::filesystem::path path = dir / "report.csv";
  WriteFile(path, "an older report\n");
  GameRun run((dir / "data").string());
  MinuteReport report(path.string());
  constexpr std::int64_t kFrames = 2 * MinuteReport::kFramesPerRow + 30;
  for (std::int64_t frame = 0; frame < kFrames; ++frame) {
    run.Frames(1);
    report.AfterFrame(frame, run.world);
    if ((frame + 1) % MinuteReport::kFramesPerRow == 0) {
      report.Flush();
      EXPECT_EQ(ReadFile(path), report.Text()) << "after frame " << frame;
    }
  }
  report.Finish(kFrames, run.world);
  std::string error;
  ASSERT_TRUE(report.Write(&error)) << error;
  const std::string text = ReadFile(path);
  EXPECT_EQ(text, report.Text());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);  // the header, two minutes, the end
  // Nothing beside it: no backup of the older report, no temporary file.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data", "report.csv"}));
}

}  // namespace
