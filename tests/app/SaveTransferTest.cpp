// Carrying the progress elsewhere: --export-save and --import-save on the command line
// (the browser's settings panel uses the same two functions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SaveTransfer.h"
#include "support/HeadlessPlay.h"
#include "support/TestSupport.h"

namespace {

using headless_play::Binary;
using headless_play::Play;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// What a game played from a data directory shows after its first frames.
nlohmann::json Resumed(const TempDir& dir) {
  // Without autoplay, 0.05 s leaves next to no time to earn, so two directories with the same
  // progress should give summaries that can be compared whole.
  nlohmann::json summary = Play("--seconds 0.05", dir);
  summary.erase("events");  // the run's own analytics count
  return summary;
}

// The export is taken before Resumed runs in the same directory, because Resumed plays the game
// there and so works on the progress it reads.
TEST(SaveTransfer, AnExportImportedElsewhereGivesTheSameGame) {
  TempDir played;
  TempDir fresh;
  TempDir files;
  Play("--seconds 90 --autoplay greedy --seed 3", played);
  const auto exported = RunCommand(Binary() + " --export-save " + (files / "save.json").string() + " --data-dir " + played.Str());
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string text = ReadFile(files / "save.json");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // check: the version key has to come first and without spaces.
  EXPECT_EQ(text.rfind("{\"pinspiral_export\":1,", 0), 0u) << text.substr(0, 80);

  const auto imported = RunCommand(Binary() + " --import-save " + (files / "save.json").string() + " --data-dir " + fresh.Str());
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const nlohmann::json original = Resumed(played);
  // Two new games would also compare equal; a ball bought on the first road shows that there was
  // progress to carry over.
  EXPECT_GT(original["roads"][0]["add_ball"].get<int>(), 0);
  EXPECT_EQ(Resumed(fresh), original);
}

// All cases run against the one played directory, so a partial write by any of them would also
// show in the cases after it.
TEST(SaveTransfer, ABrokenImportIsRefusedWholeAndChangesNothing) {
  TempDir played;
  Play("--seconds 20 --autoplay greedy", played);
  const std::string save = ReadFile(played / "playerdata.json");
  const std::string prefs = ReadFile(played / "prefs.json");
  // Only the first text fails to parse. The others are well-formed JSON with a wrong envelope or a
  // single bad value inside a right one, so a parse check alone would not refuse them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "{\"pinspiral_export\":1,"},
      {"another program's JSON", "{\"save\":{},\"prefs\":{}}"},
      {"another version", "{\"pinspiral_export\":2,\"save\":{},\"prefs\":{}}"},
      {"no save", "{\"pinspiral_export\":1,\"prefs\":{}}"},
      {"a save that does not read", "{\"pinspiral_export\":1,\"save\":{\"numMapUnlock\":\"x\"},\"prefs\":{}}"},
      {"a preference that is no number", "{\"pinspiral_export\":1,\"save\":{},\"prefs\":{\"Money\":\"lots\"}}"},
      {"a preference out of range", "{\"pinspiral_export\":1,\"save\":{},\"prefs\":{\"Money\":1e12}}"},
  };
  for (const auto& [what, text] : cases) {
    std::string error;
    EXPECT_FALSE(CheckImport(text, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    TempDir files;
    WriteFile(files / "bad.json", text);
    const auto run = RunCommand(Binary() + " --import-save " + (files / "bad.json").string() + " --data-dir " + played.Str());
    EXPECT_EQ(run.exitCode, 1) << what;
    EXPECT_NE(run.err.find("the import was refused, the old progress is kept"), std::string::npos) << what << ": " << run.err;
    // The comparison is on the bytes read before the loop, so even rewriting the same values in
    // another layout would fail.
    EXPECT_EQ(ReadFile(played / "playerdata.json"), save) << what;
    EXPECT_EQ(ReadFile(played / "prefs.json"), prefs) << what;
  }
}

// Exit code 1 stands for an operation that failed and 2 for flags that contradict each other. The
// files a and b are not created here, so the second message has to come from the pair of flags,
// not from reading a file.
TEST(SaveTransfer, NothingToExportIsSaidAndBothFlagsAtOnceAreRefused) {
  TempDir empty;
  const auto none = RunCommand(Binary() + " --export-save " + (empty / "x.json").string() + " --data-dir " +
                               (empty / "data").string());
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("cannot export the save"), std::string::npos) << none.err;
  const auto both = RunCommand(Binary() + " --export-save a --import-save b --data-dir " + empty.Str());
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_NE(both.err.find("cannot be used together"), std::string::npos) << both.err;
}

}  // namespace
