#pragma once
// The balancing report of a headless run (--report FILE): one CSV row per minute of play
// with the money, each map's income per second, balls, pins and loops, the purchases of
// each kind, the offers taken and the ads shown. The rows are kept in memory (a day of
// play is some 1,440 rows) and the file is written once, when the run is over, so the
// game's frames do no disk work.
#include <cstdint>
#include <string>

struct GameWorld;

class MinuteReport {
 public:
  // Frames between two rows at 60 frames a second.
  static constexpr std::int64_t kFramesPerRow = 60 * 60;

  explicit MinuteReport(std::string path);

  // After frame `frame` (from 0) was played: a row when a whole minute of play is done.
  void AfterFrame(std::int64_t frame, const GameWorld& world) {
    if ((frame + 1) % kFramesPerRow == 0) AddRow(static_cast<double>(frame + 1) / 60.0, world);
  }
  // The run's last frame when it ended between two minutes: its row too.
  void Finish(std::int64_t frames, const GameWorld& world);

  // The header and every row into the file (replaced whole, or left as it was). False
  // with the reason in *error when it cannot be written.
  bool Write(std::string* error) const;
  const std::string& Text() const { return text_; }
  const std::string& Path() const { return path_; }

  // Whether the file's folder exists, before a long run: empty when it does, else why not.
  static std::string ProblemWithPath(const std::string& path);

 private:
  void AddRow(double seconds, const GameWorld& world);

  std::string path_;
  std::string text_;  // header and rows
  std::int64_t lastRowFrame_ = 0;
  std::size_t maps_ = 0;
};
