/*
 * Checks which names count as plain file names, where the data folder is looked for, and what
 * happens when it cannot be created. The lookup test changes the process environment, so it goes
 * through ScopedEnv, whose destructor puts the values back even after a failed expectation. The
 * creation test works on paths from a store_test::TempDir.
 */
#include "engine/store/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/store/StoreTestSupport.h"

namespace {

TEST(DataDirectory, AcceptsOnlyPlainFileNames) {
  struct Case {
    std::string_view name;
    bool plain;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded NUL; as a plain C string that name would end at "save" and
  // count as plain.
  const Case cases[] = {
      {"save.json", true},         {"prefs.json.bak", true}, {"..save", true},
      {"a b", true},               {"", false},              {".", false},
      {"..", false},               {"../save.json", false},  {"dir/save.json", false},
      {"/etc/passwd", false},      {"save.json/", false},    {"..\\save.json", false},
      {"save\0.json"sv, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::DataDirectory::IsPlainFileName(c.name), c.plain) << "'" << c.name << "'";
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied before the change, because setenv may invalidate the pointer from getenv. nullopt
    // marks a variable that was not set at all, which differs from an empty one.
    _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    // Newest first, so a variable set twice ends at its oldest value: PINSPIRAL_DATA_DIR goes back
    // to /from/env and then to what it was before the test.
    for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST(DataDirectory, ResolvesTheFolderInOrderOfPrecedence) {
  ScopedEnv env;
  env.Set("PINSPIRAL_DATA_DIR", "/from/env");
  env.Set("XDG_DATA_HOME", "/xdg");
  env.Set("HOME", "/home/player");
  EXPECT_EQ(engine::DataDirectory::Resolve("/given"), "/given");
  EXPECT_EQ(engine::DataDirectory::Resolve(), "/from/env");
  // An empty variable counts as unset, so the search moves on to the next one.
  env.Set("PINSPIRAL_DATA_DIR", "");
  EXPECT_EQ(engine::DataDirectory::Resolve(), "/xdg/pinspiral");
  // A relative XDG_DATA_HOME is passed over in favour of HOME.
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(engine::DataDirectory::Resolve(), "/home/player/.local/share/pinspiral");
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", nullptr);
  EXPECT_EQ(engine::DataDirectory::Resolve(), "");
}

TEST(DataDirectory, CreatesMissingFoldersAndSaysWhyItCannot) {
  store_test::TempDir dir;
  const engine::DataDirectory nested(dir.File("a/b/pinspiral"));
  EXPECT_TRUE(nested.IsUsable());
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/pinspiral")));
  EXPECT_EQ(nested.PathOf("save.json"), dir.File("a/b/pinspiral/save.json"));

  dir.Put("file", "x");
  // The constructor itself reports the failure, so capturing has to start before `blocked` is
  // built. A regular file stands where a parent folder would be needed.
  testing::internal::CaptureStderr();
  const engine::DataDirectory blocked(dir.File("file/pinspiral"));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(blocked.IsUsable());
  EXPECT_NE(log.find("could not use data directory '" + dir.File("file/pinspiral") + "'"),
            std::string::npos)
      << log;
}

}  // namespace
