#pragma once
// The balancing report of a headless run (--report FILE): one CSV row per minute of play
// with the money, each map's income per second, balls, pins and loops, the purchases of
// each kind, the offers taken and the ads shown. The rows are kept in memory (a day of
// play is some 1,440 rows); after each row the text so far goes to a background file
// writer, which replaces the file whole, so a run killed partway leaves every row up to
// about its last minute and the game's frames do no disk work. When the run is over the
// file is written once more, at once, and that write's outcome is the report's.
#include <cstdint>
#include <memory>
#include <string>

struct GameWorld;

namespace engine {
class SafeFileWriter;
}

class MinuteReport {
 public:
  // Frames between two rows at 60 frames a second.
  static constexpr std::int64_t kFramesPerRow = 60 * 60;

  explicit MinuteReport(std::string path);
  ~MinuteReport();
  MinuteReport(const MinuteReport&) = delete;
  MinuteReport& operator=(const MinuteReport&) = delete;

  // After frame `frame` (from 0) was played: a row when a whole minute of play is done.
  void AfterFrame(std::int64_t frame, const GameWorld& world) {
    if ((frame + 1) % kFramesPerRow == 0) AddRow(static_cast<double>(frame + 1) / 60.0, world);
  }
  // The run's last frame when it ended between two minutes: its row too.
  void Finish(std::int64_t frames, const GameWorld& world);

  // The header and every row into the file (replaced whole, or left as it was), after
  // the background writer has stopped. False with the reason in *error when it cannot be
  // written.
  bool Write(std::string* error);
  // Returns once the rows so far are on disk or their write has failed.
  void Flush();
  const std::string& Text() const { return text_; }
  const std::string& Path() const { return path_; }

  // Whether the file's folder exists, before a long run: empty when it does, else why not.
  static std::string ProblemWithPath(const std::string& path);

 private:
  void AddRow(double seconds, const GameWorld& world);
  // Hands the text so far to the background writer (started at the first row).
  void Stream();

  std::string path_;
  std::string folder_;
  std::string name_;
  std::string text_;     // header and rows
  std::string handed_;   // a copy of text_ traded with the writer, so its buffers are reused
  std::unique_ptr<engine::SafeFileWriter> writer_;
  std::int64_t lastRowFrame_ = 0;
  std::size_t maps_ = 0;
};
