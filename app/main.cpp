// pinspiral: the game's entry point.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Autoplay.h"
#include "app/HeadlessRun.h"
#include "app/MinuteReport.h"
#include "app/SaveTransfer.h"
#include "app/WindowRun.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/SafeFileReader.h"
#include "engine/store/SafeFileWriter.h"
#include "game/SceneLoader.h"

namespace {

constexpr int kExitUsage = 2;

// A window and a headless run read their length, data folder, run options and seed from
// the command line alike.
template <typename Options>
void CopySharedOptions(const CommandLine& line, Options& options) {
  options.seconds = line.seconds;
  options.dataDir = line.dataDir;
  options.run = line.run;
  options.seed = line.seed;
}

// --export-save and --import-save: the progress in the data directory, to or from a file.
int TransferSave(const CommandLine& line, const SceneConfig& scene) {
  const std::string dataDir = engine::DataDirectory::Resolve(line.dataDir);
  if (dataDir.empty()) {
    std::fprintf(stderr, "pinspiral: no data directory (give --data-dir)\n");
    return kExitUsage;
  }
  std::string error;
  if (!line.exportSavePath.empty()) {
    const std::optional<std::string> text = ExportSave(dataDir, scene.saveName, &error);
    const std::string& path = line.exportSavePath;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!text || !engine::SafeFileWriter::WriteFileNow(folder, name, *text + "\n", &error)) {
      std::fprintf(stderr, "pinspiral: cannot export the save: %s\n", error.c_str());
      return 1;
    }
    std::printf("pinspiral: exported the save to %s\n", path.c_str());
    return 0;
  }
  std::string text;
  if (!engine::ReadWholeFile(line.importSavePath, text, &error)) {
    std::fprintf(stderr, "pinspiral: cannot read \"%s\": %s\n", line.importSavePath.c_str(), error.c_str());
    return 1;
  }
  const engine::DataDirectory directory(dataDir);
  if (!directory.IsUsable() || !ImportSave(dataDir, scene.saveName, text, &error)) {
    std::fprintf(stderr, "pinspiral: the import was refused, the old progress is kept: %s\n",
                 directory.IsUsable() ? error.c_str() : directory.Problem().c_str());
    return 1;
  }
  std::printf("pinspiral: imported the save from %s\n", line.importSavePath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<CommandLine> line = ParseCommandLine(args, &error);
  if (!line) {
    std::fprintf(stderr, "pinspiral: %s\n%s", error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  if (line->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }

  std::optional<SceneConfig> scene =
      line->scenePath.empty() ? LoadDefaultScene(&error) : LoadSceneFile(line->scenePath, &error);
  if (!scene) {
    const std::string which = line->scenePath.empty() ? "the built-in scene" : "scene file \"" + line->scenePath + "\"";
    std::fprintf(stderr, "pinspiral: %s was refused: %s\n", which.c_str(), error.c_str());
    return kExitUsage;
  }

  if (!line->exportSavePath.empty() || !line->importSavePath.empty()) return TransferSave(*line, *scene);

  std::optional<engine::TouchScript> touches;
  if (!line->touchScriptPath.empty()) {
    std::ifstream in(line->touchScriptPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "pinspiral: cannot read touch script \"%s\"\n", line->touchScriptPath.c_str());
      return kExitUsage;
    }
    touches = engine::TouchScript::Parse(text.str(), &error);
    if (!touches) {
      std::fprintf(stderr, "pinspiral: touch script \"%s\" was refused: %s\n", line->touchScriptPath.c_str(),
                   error.c_str());
      return kExitUsage;
    }
  }

  if (!line->headless && line->randomPlay) {
    std::fprintf(stderr, "pinspiral: --autoplay random plays headless runs only (add --headless)\n%s",
                 UsageText().c_str());
    return kExitUsage;
  }
  if (!line->headless) {
    WindowOptions window;
    window.width = line->windowWidth;
    window.height = line->windowHeight;
    window.screenshotPath = line->screenshotPath;
    window.frames = line->frames;
    CopySharedOptions(*line, window);
    std::optional<Autoplay> player;
    const AutoplayOptions play{line->autoplay, line->tapRate, line->seed};
    if (play.greedy || play.tapRate > 0.0 || touches) {
      window.beforeFrame = [&player, &touches, play](GameWorld& world, engine::Scene& s, std::int64_t frame) {
        // Scripted touches arrive at their times of play, in the window's pixels.
        if (touches && world.input != nullptr)
          touches->FeedUntil(static_cast<double>(frame + 1) / kHeadlessFramesPerSecond, *world.input);
        if (play.greedy || play.tapRate > 0.0) {
          if (!player) player.emplace(s, world, play);
          player->BeforeFrame(frame);
        }
      };
    }
    window.afterStartOver = [&player] { player.reset(); };
    // 2, with a message that suggests --headless, when no window can be opened.
    return RunWindowed(*scene, window);
  }
  // A report that could not be written would cost the whole run: its folder is looked
  // at first.
  if (!line->reportPath.empty()) {
    const std::string problem = MinuteReport::ProblemWithPath(line->reportPath);
    if (!problem.empty()) {
      std::fprintf(stderr, "pinspiral: cannot write the report \"%s\": %s\n", line->reportPath.c_str(),
                   problem.c_str());
      return 1;
    }
  }
  HeadlessOptions options;
  CopySharedOptions(*line, options);
  options.reportPath = line->reportPath;
  options.autoplay = line->autoplay;
  options.randomPlay = line->randomPlay;
  options.tapRate = line->tapRate;
  options.dumpHud = line->dumpHud;
  options.touches = std::move(touches);
  const HeadlessResult result = RunHeadless(*scene, options);
  std::printf("%s\n", result.summary.c_str());
  // A broken play check of the random player: each kind, first seen, then failure.
  for (const std::string& found : result.breaks) std::fprintf(stderr, "pinspiral: %s\n", found.c_str());
  if (!result.reportWritten) {
    std::fprintf(stderr, "pinspiral: cannot write the report \"%s\": %s\n", line->reportPath.c_str(),
                 result.reportError.c_str());
  }
  if (!result.saved) return kExitNotSaved;
  if (!result.reportWritten) return 1;
  return result.breaks.empty() ? 0 : 1;
}
