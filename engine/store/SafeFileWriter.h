#pragma once
// Replaces data files without ever leaving a half-written one behind.
//
// The game thread hands over finished text (Write); a writer thread does the disk work:
// NAME.tmp is written and flushed, the old NAME is renamed to NAME.bak (so the backup is
// always a file of its own), NAME.tmp is renamed to NAME and the folder is flushed. A
// kill between the two renames leaves no NAME but a whole NAME.bak, which the reader
// falls back on. Only the newest text of a file matters, so a text
// still waiting is replaced by a newer one. A write that fails (read-only folder, full
// disk) leaves the old file whole, is reported once per failure streak and is tried again
// every retry interval and whenever newer text arrives.
//
// Built without threads (engine/base/Threads.h), the same work is done by Pump, one due
// file per call from the scene's tick, and by Flush and the destructor at once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/Threads.h"

namespace engine {

class SafeFileWriter {
 public:
  // Receives one line per event worth telling the player about; the default prints it
  // on stderr. Called on the writer thread with the queue locked: it must not call back.
  using Reporter = std::function<void(const std::string& line)>;
  static constexpr std::chrono::milliseconds kDefaultRetryInterval{1000};

  explicit SafeFileWriter(std::string folder, Reporter reporter = {},
                          std::chrono::milliseconds retryInterval = kDefaultRetryInterval);
  // Stop(), unless it already ran.
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  void Write(std::string_view name, std::string text);
  // As Write, trading buffers: text goes to the queue and comes back holding an older
  // text's buffer (cleared), so a caller that writes often reuses the same memory.
  void WriteSwap(std::string_view name, std::string& text);
  // Deleting goes through the same queue, so a save queued before it cannot bring the
  // file back afterwards.
  void Remove(std::string_view name);
  // Returns once everything queued so far is on disk or has failed at least once.
  void Flush();
  // The next write of `name` replaces NAME but leaves NAME.bak as it is: NAME failed to
  // read (or read only in part), and a file that failed to read must never become the
  // backup of the one that did.
  void KeepBackup(std::string_view name);
  // For files that are no one's only copy (a run's report): from now on no write of this
  // writer leaves a NAME.bak.
  void NeverKeepBackups();
  // Drops whatever is still waiting for `name` (a write that keeps failing), so that it
  // never reaches the disk.
  void Forget(std::string_view name);
  // Gives every waiting file one last try, then stops the thread. Returns the files whose
  // newest text (or removal) still did not reach the disk, each as "NAME (why)". Later
  // requests are refused with a message.
  std::vector<std::string> Stop();
  // Without threads: works on one file that is due (a slice of the writer's work) and
  // says whether it did. With threads it does nothing: the writer thread works alone.
  bool Pump();

  // Called on the writing thread after each write or removal has reached the disk (the
  // browser copies its files to lasting storage then). Set it before the first write.
  using Committed = std::function<void()>;
  static void SetCommittedListener(Committed listener);

  // What the disk will hold once the queue is empty: true for a pending write, false for
  // a pending removal, nothing when no work is waiting for `name`.
  std::optional<bool> PendingWrite(std::string_view name) const;
  const std::string& Folder() const { return _folder; }

  // The disk steps of one safe write, on the calling thread. On failure NAME is as it was.
  // With keepBackup NAME.bak is left as it is.
  static bool WriteFileNow(const std::string& folder, std::string_view name, std::string_view text,
                           std::string* error, bool keepBackup = false);
  static bool RemoveFileNow(const std::string& folder, std::string_view name, std::string* error);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::string text;
    bool remove = false;
    bool pending = false;
    bool busy = false;            // the thread is working on it right now
    bool failing = false;         // in a failure streak that has been reported
    bool triedAtShutdown = false;
    bool keepBackup = false;      // the next successful write leaves NAME.bak alone
    std::string error;            // of the last failed attempt
    std::uint64_t sequence = 0;   // of the newest request
    std::uint64_t attempted = 0;  // newest request tried at least once
    Clock::time_point retryAt{};
  };

  void Queue(std::string_view name, std::string& text, bool remove);
  void Run();
  // Works on the first entry due (any entry not tried since its newest request, when
  // `untried`); false when none is. nextRetry, when given, gets the earliest retry time
  // of the entries that wait. The lock is released during the disk work.
  bool AttemptDue(std::unique_lock<std::mutex>& lock, bool untried,
                  std::optional<Clock::time_point>* nextRetry);
  void Report(const std::string& line) const;

  const std::string _folder;
  const Reporter _reporter;
  const std::chrono::milliseconds _retryInterval;
  mutable std::mutex _mutex;
  std::condition_variable _wake;  // new work or shutdown
  std::condition_variable _done;  // an attempt finished
  std::map<std::string, Entry, std::less<>> _entries;  // never erased: nodes stay put
  std::uint64_t _sequence = 0;
  bool _stopping = false;
  bool _stopped = false;
  bool _neverKeepBackups = false;
#if PINSPIRAL_THREADS
  std::thread _thread;  // last: starts after everything above is ready
#endif
};

}  // namespace engine
