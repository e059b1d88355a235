#pragma once
// The analytics back-end of every build without the outside services: each event becomes
// one JSON line in analytics.jsonl in the data directory,
//   {"time":30.0,"service":"firebase","name":"checkpoint_00","params":{}}
// where time is real seconds since start. The file is only ever appended to, so the
// lines of earlier runs stay; the one exception is a torn last line (a run killed, or
// ended on a full disk, in the middle of writing it), which the writer cuts off before
// it appends anything and again when a run ends with lines it could not write.
//
// The game thread only formats the line into a buffer; a writer thread appends the
// buffer to the file. A disk that fails is reported once on stderr; the lines wait and
// are tried again, so nothing is lost if the disk comes back (past kMaxWaiting bytes, or
// when the run ends, the waiting text is dropped with a message: a dead disk cannot eat
// the memory).
//
// Built without threads, each frame's tick appends what the frame logged (a slice: one
// write of a buffer), and Flush and the destructor write at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/Threads.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/scene/Scene.h"

namespace engine {

class LocalAnalyticsSink : public AnalyticsSink, public SceneSystem {
 public:
  using Clock = std::function<double()>;
  using Reporter = std::function<void(const std::string& line)>;
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr std::size_t kMaxWaiting = 4u << 20;

  // directory: the run's data directory; empty keeps the events in the count only.
  // clock: real seconds since start; by default the real time of the scene bound to the
  // logging thread (0 when none is). reporter: where the one disk message goes
  // (stderr by default).
  explicit LocalAnalyticsSink(std::string directory, Clock clock = {}, Reporter reporter = {});
  // Writes what is still waiting, then stops the writer.
  ~LocalAnalyticsSink() override;
  LocalAnalyticsSink(const LocalAnalyticsSink&) = delete;
  LocalAnalyticsSink& operator=(const LocalAnalyticsSink&) = delete;

  void Log(std::string_view service, std::string_view name, const std::vector<AnalyticsParam>& params) override;
  std::int64_t EventCount() const override { return count_.load(std::memory_order_relaxed); }

  // Returns once every line logged so far is on disk or its write has failed.
  void Flush();
  // Without threads: appends the lines waiting (or retries failed ones when due).
  void BeginFrame() override;
  // The file's path; empty without a directory.
  const std::string& FilePath() const { return path_; }

  // One event's line, without the newline (what Log appends to the file).
  static void FormatLine(std::string& out, double time, std::string_view service, std::string_view name,
                         const std::vector<AnalyticsParam>& params);

 private:
  void WriterLoop();
  // Takes the pending lines over and writes them out (the lock released meanwhile).
  void WriteRound(std::unique_lock<std::mutex>& lock, bool last);
  // Writes writing_ out; on failure keeps what did not go out (all is dropped when last).
  void WriteOut(bool last);
  // Cuts the file back to its last whole line.
  void CutTornLine();
  // Appends `text` to the file; gives how many bytes went out.
  std::size_t Append(std::string_view text, std::string* error);

  std::string path_;
  Clock clock_;
  Reporter reporter_;
  std::atomic<std::int64_t> count_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable flushed_;
  std::string pending_;         // lines the game thread has formatted
  std::uint64_t logged_ = 0;    // bytes handed over in all
  std::uint64_t settled_ = 0;   // bytes written or given up on
  bool stopping_ = false;

  // Writer thread only.
  std::string writing_;
  int fd_ = -1;
  bool failing_ = false;
#if PINSPIRAL_THREADS
  std::thread thread_;
#else
  std::chrono::steady_clock::time_point retryAt_{};
#endif
};

}  // namespace engine
