/*
 * Queues file writes and removals by name and carries them out so that a whole copy survives an
 * interruption. Requests pass through Queue into one entry per name; AttemptDue picks a due entry,
 * copies what it needs, and does the disk work with the lock released. With threads, Run drives
 * AttemptDue; without them Pump, Flush and Stop do. The mutex guards the entries, and sequence
 * numbers tell whether a newer request arrived during an attempt. WriteFileNow and RemoveFileNow
 * hold the disk steps and need no queue, so ReadWithRecovery can call the former directly.
 */
#include "engine/store/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "engine/store/DataDirectory.h"

namespace engine {
namespace {

std::string ErrnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Always returns false, so a caller can record the reason and leave in one statement; a null
// `error` just drops the text.
bool Fail(std::string* error, const std::string& what, int errnoValue) {
  if (error) *error = ErrnoText(what, errnoValue);
  return false;
}

// write() may take only part of the text: if it takes 4 of 10 bytes, data moves on by 4 and the
// loop goes round with 6 left. Empty text makes no call and succeeds.
bool WriteAll(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // A zero return does not set errno, yet the caller builds its message from it.
      errno = ENOSPC;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `text` to a new file at `path` and flushes it to disk. Leaves nothing behind
// on failure (unless `path` was something we must not remove, such as a folder).
bool WriteDurable(const std::string& path, std::string_view text, const std::string& shownName,
                  std::string* error) {
  // O_TRUNC lets a .tmp left by a killed run be reused instead of blocking the write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + shownName, errno);
  bool ok = WriteAll(fd, text);
  // Kept now because the close and unlink below may overwrite errno.
  int savedErrno = ok ? 0 : errno;
  std::string step = "cannot write " + shownName;
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    savedErrno = errno;
    step = "cannot flush " + shownName;
  }
  // The descriptor is closed whatever happened, but a close error counts only if nothing failed
  // earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
    step = "cannot close " + shownName;
  }
  if (!ok) {
    ::unlink(path.c_str());
    return Fail(error, step, savedErrno);
  }
  return true;
}

// A rename is only durable once the folder that holds it is flushed. Some file systems
// cannot flush a folder at all (EINVAL); the rename itself has still happened.
bool SyncFolder(const std::string& folder, std::string* error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open the folder to flush it", errno);
  const int result = ::fsync(fd);
  const int savedErrno = errno;
  ::close(fd);
  if (result != 0 && savedErrno != EINVAL) return Fail(error, "cannot flush the folder", savedErrno);
  return true;
}

bool CheckTarget(const std::string& folder, std::string_view name, std::string* error) {
  // Storage passes an empty folder when its directory is unusable. Without this test the path
  // would become "/prefs.json", at the root of the file system.
  if (folder.empty()) {
    if (error) *error = "no data directory";
    return false;
  }
  if (!DataDirectory::IsPlainFileName(name)) {
    if (error) *error = "not a plain file name";
    return false;
  }
  return true;
}

// One listener serves every writer in the process. It has no lock of its own, which is why it must
// be set before the first write.
SafeFileWriter::Committed& CommittedListener() {
  static SafeFileWriter::Committed listener;
  return listener;
}

bool AnnounceCommit(bool ok) {
  // Calling an empty std::function throws, hence the test. In queued work this runs with the queue
  // unlocked, unlike the reports from AttemptDue.
  if (ok && CommittedListener()) CommittedListener()();
  return ok;
}

}  // namespace

void SafeFileWriter::SetCommittedListener(Committed listener) { CommittedListener() = std::move(listener); }

bool SafeFileWriter::WriteFileNow(const std::string& folder, std::string_view name,
                                  std::string_view text, std::string* error, bool keepBackup) {
  if (!CheckTarget(folder, name, error)) return false;
  const std::string shown(name);
  const std::string path = folder + "/" + shown;
  const std::string tmp = path + ".tmp";
  const std::string bak = path + ".bak";

  // The new text must be on disk before any rename; otherwise a power cut could leave NAME
  // pointing at missing data. A full disk normally shows up here, while NAME is still untouched.
  if (!WriteDurable(tmp, text, shown + ".tmp", error)) return false;

  // The file we are about to replace becomes the backup by a rename: it keeps one name,
  // never two names of one file, and nothing is copied. (Renaming one name of a file onto
  // another name of the same file does nothing; the next rename then parts them.)
  struct stat old {};
  // On a first write there is no NAME, so an existing backup stays. lstat looks at a link itself,
  // so a symbolic link is not kept as a backup; the rename below replaces it.
  if (!keepBackup && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (::rename(path.c_str(), bak.c_str()) != 0) {
      const int savedErrno = errno;
      ::unlink(tmp.c_str());
      return Fail(error, "cannot keep the backup " + shown + ".bak", savedErrno);
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int savedErrno = errno;
    ::unlink(tmp.c_str());
    return Fail(error, "cannot replace " + shown, savedErrno);
  }
  return AnnounceCommit(SyncFolder(folder, error));
}

bool SafeFileWriter::RemoveFileNow(const std::string& folder, std::string_view name,
                                   std::string* error) {
  if (!CheckTarget(folder, name, error)) return false;
  const std::string path = folder + "/" + std::string(name);
  if (::unlink(path.c_str()) != 0) {
    // A file already gone is what the caller wanted, so it counts as success; nothing changed, so
    // the listener is not called.
    if (errno == ENOENT) return true;
    return Fail(error, "cannot delete", errno);
  }
  return AnnounceCommit(SyncFolder(folder, error));
}

SafeFileWriter::SafeFileWriter(std::string folder, Reporter reporter,
                               std::chrono::milliseconds retryInterval)
    : _folder(std::move(folder)),
      _reporter(std::move(reporter)),
      _retryInterval(retryInterval)
#if PINSPIRAL_THREADS
      ,
      _thread([this] { Run(); })
#endif
{
}

// The list of unsaved files is lost here; a caller that wants it calls Stop first, as
// Storage::Close does.
SafeFileWriter::~SafeFileWriter() { Stop(); }

std::vector<std::string> SafeFileWriter::Stop() {
  {
    std::lock_guard lock(_mutex);
    if (_stopped) return {};
    _stopping = true;
  }
#if PINSPIRAL_THREADS
  _wake.notify_all();
  _thread.join();
#else
  {
    std::unique_lock lock(_mutex);
    while (AttemptDue(lock, false, nullptr)) {
    }
  }
#endif
  std::lock_guard lock(_mutex);
  _stopped = true;
  std::vector<std::string> unsaved;
  // Whatever is still pending had its last try and failed, since Queue takes nothing new once
  // _stopping is set.
  for (const auto& [name, entry] : _entries)
    if (entry.pending) unsaved.push_back(name + " (" + (entry.error.empty() ? "not tried" : entry.error) + ")");
  return unsaved;
}

void SafeFileWriter::Forget(std::string_view name) {
  std::unique_lock lock(_mutex);
  const auto found = _entries.find(name);
  if (found == _entries.end()) return;
  // One being written right now finishes first.
  _done.wait(lock, [&] { return !found->second.busy; });
  // AttemptDue skips entries that are not pending, so this withdraws the request. Clearing
  // `failing` lets a later failure be reported afresh.
  found->second.pending = false;
  found->second.failing = false;
  found->second.keepBackup = false;
  found->second.error.clear();
}

void SafeFileWriter::KeepBackup(std::string_view name) {
  std::lock_guard lock(_mutex);
  auto found = _entries.find(name);
  // The entry is made without being pending, so the flag can wait for a write that has not been
  // queued yet.
  if (found == _entries.end()) found = _entries.emplace(std::string(name), Entry{}).first;
  found->second.keepBackup = true;
}

void SafeFileWriter::NeverKeepBackups() {
  std::lock_guard lock(_mutex);
  _neverKeepBackups = true;
}

void SafeFileWriter::Report(const std::string& line) const {
  if (_reporter)
    _reporter(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

void SafeFileWriter::Write(std::string_view name, std::string text) { Queue(name, text, false); }

void SafeFileWriter::WriteSwap(std::string_view name, std::string& text) {
  Queue(name, text, false);
  // The swap left an older text here. After a refused request nothing was swapped, so this clears
  // the caller's own text.
  text.clear();
}

void SafeFileWriter::Remove(std::string_view name) {
  std::string none;
  Queue(name, none, true);
}

void SafeFileWriter::Queue(std::string_view name, std::string& text, bool remove) {
  if (!DataDirectory::IsPlainFileName(name)) {
    // This report runs on the calling thread without the lock.
    Report("pinspiral: refusing to write '" + std::string(name) + "': not a plain file name");
    return;
  }
  {
    std::lock_guard lock(_mutex);
    if (_stopping) {
      Report("pinspiral: could not " + std::string(remove ? "delete " : "save ") + std::string(name) +
             ": the run has already closed its files");
      return;
    }
    auto found = _entries.find(name);
    if (found == _entries.end()) found = _entries.emplace(std::string(name), Entry{}).first;
    Entry& entry = found->second;
    // The writer thread copies the text out before it works on it, so the entry's old
    // buffer is free to hand back.
    entry.text.swap(text);
    entry.remove = remove;
    entry.pending = true;
    // The counter is shared by all names and starts at 1, so an `attempted` of 0 means never
    // tried.
    entry.sequence = ++_sequence;
    // Newer text is worth a try at once, even in the middle of a failure streak.
    entry.retryAt = Clock::now();
  }
  _wake.notify_all();
}

void SafeFileWriter::Flush() {
  std::unique_lock lock(_mutex);
#if PINSPIRAL_THREADS
  std::vector<std::pair<const Entry*, std::uint64_t>> waiting;
  for (const auto& [name, entry] : _entries)
    if (entry.pending) waiting.emplace_back(&entry, entry.sequence);
  // Only the requests noted above count, so later ones cannot prolong the wait. If 12 was noted
  // and the writer went straight to 15, attempted is 15 and the wait ends. An entry already tried
  // and waiting for its retry does not hold it up.
  _done.wait(lock, [&] {
    for (const auto& [entry, sequence] : waiting)
      if (entry->pending && entry->attempted < sequence) return false;
    return true;
  });
#else
  // Each entry is tried once whatever its retry time, so a failing disk cannot hold
  // the loop.
  while (AttemptDue(lock, true, nullptr)) {
  }
#endif
}

bool SafeFileWriter::Pump() {
#if PINSPIRAL_THREADS
  return false;
#else
  std::unique_lock lock(_mutex);
  return AttemptDue(lock, false, nullptr);
#endif
}

std::optional<bool> SafeFileWriter::PendingWrite(std::string_view name) const {
  std::lock_guard lock(_mutex);
  const auto found = _entries.find(name);
  // Entries outlive their work, so finding one proves nothing; a write in progress or between
  // retries still counts as pending.
  if (found == _entries.end() || !found->second.pending) return std::nullopt;
  return !found->second.remove;
}

void SafeFileWriter::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    std::optional<Clock::time_point> nextRetry;
    // After each attempt the entries are scanned again, since requests may have arrived while the
    // lock was released. The thread sleeps, or leaves on shutdown, only once nothing is due.
    if (AttemptDue(lock, false, &nextRetry)) continue;
    if (_stopping) return;
    if (nextRetry)
      _wake.wait_until(lock, *nextRetry);
    else
      _wake.wait(lock);
  }
}

// True means an attempt was made, not that it succeeded.
bool SafeFileWriter::AttemptDue(std::unique_lock<std::mutex>& lock, bool untried,
                                std::optional<Clock::time_point>* nextRetry) {
  const auto now = Clock::now();
  std::string dueName;
  Entry* due = nullptr;
  // The map is walked in name order, not in the order of the requests, so no file can count on
  // reaching the disk before another.
  for (auto& [name, entry] : _entries) {
    if (!entry.pending || entry.busy) continue;
    // Flush ignores the retry time but tries each request once: sequence 7 with attempted 5 is
    // due, and after a failure attempted is 7 and it is not. Shutdown allows one more try per
    // entry, which keeps a failing disk from looping forever.
    const bool isDue = untried      ? entry.attempted < entry.sequence
                       : _stopping ? !entry.triedAtShutdown
                                   : entry.retryAt <= now;
    if (isDue) {
      due = &entry;
      dueName = name;
      break;
    }
    if (nextRetry != nullptr && (!*nextRetry || entry.retryAt < **nextRetry)) *nextRetry = entry.retryAt;
  }
  if (!due) return false;

  due->busy = true;
  if (_stopping) due->triedAtShutdown = true;
  const std::uint64_t sequence = due->sequence;
  const bool remove = due->remove;
  const bool keepBackup = due->keepBackup || _neverKeepBackups;
  // A copy, because Queue may swap the entry's buffer during the disk work.
  const std::string text = remove ? std::string() : due->text;
  lock.unlock();

  std::string error;
  const bool ok = remove ? RemoveFileNow(_folder, dueName, &error)
                         : WriteFileNow(_folder, dueName, text, &error, keepBackup);

  lock.lock();
  due->busy = false;
  if (sequence > due->attempted) due->attempted = sequence;
  std::string line;
  if (ok) {
    if (due->failing)
      line = remove ? "pinspiral: deleted " + dueName : "pinspiral: saved " + dueName + " again";
    due->failing = false;
    due->error.clear();
    if (!remove) due->keepBackup = false;
    // If request 8 arrived while 7 was being written, the entry stays pending and 8 gets its own
    // attempt.
    if (due->sequence == sequence) due->pending = false;
  } else {
    if (!due->failing)
      line = "pinspiral: could not " + std::string(remove ? "delete " : "save ") + dueName + ": " +
             error + "; will retry";
    due->failing = true;
    due->error = error;
    // Text that arrived during the attempt is tried at once; the same text waits.
    if (due->sequence == sequence) due->retryAt = Clock::now() + _retryInterval;
  }
  // Reported before anyone waiting in Flush is let go, so a message is never late.
  if (!line.empty()) Report(line);
  // Both Flush and Forget may be waiting, each on its own condition, so all are woken.
  _done.notify_all();
  return true;
}

}  // namespace engine
