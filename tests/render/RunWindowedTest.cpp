// The windowed run as the command line starts it: a screenshot run writes its last frame,
// and a machine without a display gets a clear message and exit code 2.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/WindowRun.h"
#include "game/SceneLoader.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

SceneConfig DefaultScene() {
  std::string error;
  std::optional<SceneConfig> config = LoadDefaultScene(&error);
  EXPECT_TRUE(config.has_value()) << error;
  return config.value_or(SceneConfig{});
}

// Puts an environment variable back as it was when the scope ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

TEST(RunWindowed, WritesTheLastFrameAsAPicture) {
  TempDir dir;
  WindowOptions options;
  options.dataDir = (dir / "data").string();
  options.screenshotPath = (dir / "shot.png").string();
  options.frames = 3;
  options.width = 360;
  options.height = 640;
  const int code = RunWindowed(DefaultScene(), options);
  if (code == kExitNoWindow) GTEST_SKIP() << "no window can be opened here";
  ASSERT_EQ(code, 0);
  const std::string png = ReadFile(dir / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(BigEndian(png, 16), 360u) << "the picture is the window's size";
  EXPECT_EQ(BigEndian(png, 20), 640u);
}

TEST(RunWindowed, WithoutADisplaySaysSoAndSuggestsHeadless) {
  TempDir dir;
  const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const ScopedEnv display("DISPLAY", ":4711");
  WindowOptions options;
  options.dataDir = dir.Str();
  options.frames = 1;
  testing::internal::CaptureStderr();
  const int code = RunWindowed(DefaultScene(), options);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, kExitNoWindow);
  EXPECT_NE(said.find("--headless"), std::string::npos) << said;
}

}  // namespace
