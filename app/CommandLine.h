#pragma once
// The options of the pinspiral program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/RunSetup.h"

struct CommandLine {
  bool help = false;
  bool headless = false;
  double seconds = 0.0;
  std::string dataDir;    // empty: the platform's per-user folder
  std::string scenePath;  // empty: the scene built into the game
  std::string touchScriptPath;  // empty: no scripted touches
  bool autoplay = false;         // --autoplay greedy
  bool randomPlay = false;       // --autoplay random
  double tapRate = 0.0;          // taps of the play area per second; 0: none
  std::uint64_t seed = 1;        // for the taps' places and the tweens' shakes
  bool dumpHud = false;          // add what the HUD shows to the summary line
  std::string reportPath;        // headless: the minute-by-minute CSV report
  RunOptions run;                // ads, calendar day, offline, cheat
  std::string screenshotPath;    // window: write the last frame as a PNG
  std::int64_t frames = 0;       // window: frames to run; 0 = until the player quits
  std::string exportSavePath;    // write the progress to this file and stop
  std::string importSavePath;    // take the progress from this file and stop
  int windowWidth = 540;
  int windowHeight = 960;
};

// Parses argv[1..]; on a fault returns nothing and explains it in *error.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
std::string UsageText();
