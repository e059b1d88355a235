// pinspiral: the game's entry point.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "game/SceneLoader.h"

namespace {

constexpr int kExitUsage = 2;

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

  if (!line->headless) {
    std::fputs("pinspiral: the window is not built yet; run with --headless\n", stderr);
    return kExitUsage;
  }
  HeadlessOptions options;
  options.seconds = line->seconds;
  options.dataDir = line->dataDir;
  options.autoplay = line->autoplay;
  options.tapRate = line->tapRate;
  options.seed = line->seed;
  options.dumpHud = line->dumpHud;
  options.run = line->run;
  if (!line->touchScriptPath.empty()) {
    std::ifstream in(line->touchScriptPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "pinspiral: cannot read touch script \"%s\"\n", line->touchScriptPath.c_str());
      return kExitUsage;
    }
    options.touches = engine::TouchScript::Parse(text.str(), &error);
    if (!options.touches) {
      std::fprintf(stderr, "pinspiral: touch script \"%s\" was refused: %s\n", line->touchScriptPath.c_str(),
                   error.c_str());
      return kExitUsage;
    }
  }
  const HeadlessResult result = RunHeadless(*scene, options);
  std::printf("%s\n", result.summary.c_str());
  return 0;
}
