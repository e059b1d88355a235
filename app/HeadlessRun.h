#pragma once
// A run of the game without a window: the real scene on a virtual clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RunSetup.h"
#include "engine/input/TouchScript.h"
#include "game/SceneConfig.h"

struct HeadlessOptions {
  double seconds = 0.0;
  std::string dataDir;
  std::optional<engine::TouchScript> touches;  // replayed at their real times
  bool autoplay = false;                       // greedy button presses every half second
  bool randomPlay = false;                     // the random player with the play checks
  double tapRate = 0.0;                        // random taps of the play area per second
  std::uint64_t seed = 1;                      // taps' places and the tweens' shakes
  bool dumpHud = false;                        // the summary shows the HUD too
  std::string reportPath;                      // the minute-by-minute CSV; empty: none
  RunOptions run;                              // ads, calendar day, offline, cheat
};

struct HeadlessResult {
  std::int64_t frames = 0;
  std::string summary;  // one JSON line
  bool saved = true;    // every file was written by the end (else stderr says which)
  // With a report path: whether the report was written, and if not why.
  bool reportWritten = true;
  std::string reportError;
  // Random play: each kind of broken play check, first seen ("seed, time: check: what").
  std::vector<std::string> breaks;
};

inline constexpr int kHeadlessFramesPerSecond = 60;

HeadlessResult RunHeadless(const SceneConfig& scene, const HeadlessOptions& options);

// The same run a slice of frames at a time, for a main loop that must hand control back
// (the browser's page stays responsive while it plays an hour).
class HeadlessSession {
 public:
  HeadlessSession(const SceneConfig& scene, const HeadlessOptions& options);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // Runs up to `frames` more frames; true once every frame of the run is done.
  bool Advance(std::int64_t frames);
  std::int64_t FramesDone() const;
  std::int64_t FramesTotal() const;
  // After the last frame: the summary, then the scene quits (once).
  HeadlessResult Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
