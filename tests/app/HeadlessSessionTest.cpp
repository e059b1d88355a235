// A headless run played a slice at a time (the browser's way) is the run played at once.
#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "game/SceneLoader.h"
#include "support/TestSupport.h"

namespace {

TEST(HeadlessSession, SlicesOfAnyLengthPlayTheSameRun) {
  std::string error;
  const std::optional<SceneConfig> scene = LoadDefaultScene(&error);
  ASSERT_TRUE(scene) << error;
  HeadlessOptions options;
  options.seconds = 40.0;
  options.autoplay = true;
  options.tapRate = 2.0;
  options.seed = 11;
  options.dumpHud = true;
  testing_support::TempDir whole;
  options.dataDir = whole.Str();
  const HeadlessResult once = RunHeadless(*scene, options);

  testing_support::TempDir sliced;
  options.dataDir = sliced.Str();
  {
    HeadlessSession session(*scene, options);
    EXPECT_EQ(session.FramesTotal(), 2400);
    std::int64_t slice = 1;
    while (!session.Advance(slice)) slice = slice * 3 + 1;  // 1, 4, 13, 40, ... frames
    EXPECT_EQ(session.FramesDone(), 2400);
    EXPECT_TRUE(session.Advance(100));  // nothing more to play
    EXPECT_EQ(session.Finish().summary, once.summary);
  }  // the files are all written once the session is gone
  EXPECT_EQ(testing_support::ReadFile(sliced / "playerdata.json"), testing_support::ReadFile(whole / "playerdata.json"));
}

}  // namespace
