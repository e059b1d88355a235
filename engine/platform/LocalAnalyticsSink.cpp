/*
 * Turns analytics events into JSON lines in a memory buffer and appends them to a file away from
 * the logging thread. Log formats into pending_; WriteRound moves that text to writing_, lets go
 * of the lock and has WriteOut and Append do the disk work. mutex_ guards pending_, stopping_ and
 * the byte counts logged_ and settled_, by which Flush knows when to return. writing_, fd_ and
 * failing_ belong to the writing side alone, so a slow disk never holds up Log.
 */
#include "engine/platform/LocalAnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

constexpr std::size_t kBufferRoom = 64u << 10;
constexpr auto kRetryInterval = std::chrono::seconds(1);

void AppendEscaped(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes above 0x7f are negative and would pass the u < 0x20 test
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(u));
      out.append(code);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

template <class Number>
void AppendNumber(std::string& out, Number value) {
  // to_chars ignores the locale and gives the shortest text that reads back as the same value; 40
  // characters hold the longest double or 64-bit integer.
  char digits[40];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

double SceneRealTime() { return Scene::Current() != nullptr ? Time::RealtimeSinceStartup() : 0.0; }

}  // namespace

LocalAnalyticsSink::LocalAnalyticsSink(std::string directory, Clock clock, Reporter reporter)
    : clock_(std::move(clock)), reporter_(std::move(reporter)) {
  if (!directory.empty()) {
    path_ = std::move(directory);
    // "data" and "data/" both give data/analytics.jsonl.
    if (path_.back() != '/') path_.push_back('/');
    path_ += kFileName;
  }
  if (!clock_) clock_ = SceneRealTime;
  if (!reporter_) reporter_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  pending_.reserve(kBufferRoom);
  writing_.reserve(kBufferRoom);
#if PINSPIRAL_THREADS
  // Started last, because WriterLoop uses path_ and reporter_ at once.
  thread_ = std::thread([this] { WriterLoop(); });
#endif
}

LocalAnalyticsSink::~LocalAnalyticsSink() {
  {
    // Set under the lock, so the writer cannot miss it between testing stopping_ and going to
    // sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
#if PINSPIRAL_THREADS
  wake_.notify_all();
  thread_.join();
#else
  std::unique_lock lock(mutex_);
  WriteRound(lock, true);
  lock.unlock();
#endif
  if (fd_ >= 0) ::close(fd_);
}

void LocalAnalyticsSink::FormatLine(std::string& out, double time, std::string_view service, std::string_view name,
                                    const std::vector<AnalyticsParam>& params) {
  out.append("{\"time\":");
  // JSON has no infinity or NaN, so such a time is written as null.
  if (std::isfinite(time))
    AppendNumber(out, time);
  else
    out.append("null");
  out.append(",\"service\":");
  AppendEscaped(out, service);
  out.append(",\"name\":");
  AppendEscaped(out, name);
  out.append(",\"params\":{");
  bool first = true;
  for (const AnalyticsParam& param : params) {
    if (!first) out.push_back(',');
    first = false;
    AppendEscaped(out, param.name);
    out.push_back(':');
    if (const auto* number = std::get_if<std::int64_t>(&param.value))
      AppendNumber(out, *number);
    else
      AppendEscaped(out, std::get<std::string>(param.value));
  }
  out.append("}}");
}

void LocalAnalyticsSink::Log(std::string_view service, std::string_view name,
                             const std::vector<AnalyticsParam>& params) {
  count_.fetch_add(1, std::memory_order_relaxed);
  if (path_.empty()) return;
  const double time = clock_();
  {
    const std::lock_guard lock(mutex_);
    const std::size_t before = pending_.size();
    FormatLine(pending_, time, service, name, params);
    pending_.push_back('\n');
    // Counts the newline as well, so that it matches the size WriteRound later adds to settled_.
    logged_ += pending_.size() - before;
  }
  wake_.notify_one();
}

void LocalAnalyticsSink::Flush() {
  std::unique_lock lock(mutex_);
#if !PINSPIRAL_THREADS
  WriteRound(lock, false);
  return;
#endif
  // Fixed on entry, so lines logged during the wait do not prolong it: with 100 bytes logged and
  // 60 settled, it returns once settled_ reaches 100.
  const std::uint64_t target = logged_;
  wake_.notify_one();
  flushed_.wait(lock, [&] { return settled_ >= target || stopping_; });
}

std::size_t LocalAnalyticsSink::Append(std::string_view text, std::string* error) {
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      *error = std::strerror(errno);
      return 0;
    }
  }
  std::size_t done = 0;
  // write may take only part of the text, so the loop goes on from where it stopped; after an
  // error the caller still learns how much went out.
  while (done < text.size()) {
    const ::ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? std::strerror(errno) : "nothing written";
      // Open again next time: the file may have been moved or the disk remounted.
      ::close(fd_);
      fd_ = -1;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Opens its own descriptor, since the one Append uses cannot read, and without O_CREAT, so a
// missing file stays missing.
void LocalAnalyticsSink::CutTornLine() {
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;  // no file yet, or none we could mend
  struct stat st {};
  // Stays -1 until a cut point is found; a short read leaves it so, and the file is then not
  // touched.
  off_t keep = -1;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    // Back from the end, a block at a time, to just past the last newline.
    char block[4096];
    off_t end = st.st_size;
    bool lastIsNewline = false;
    while (end > 0 && keep < 0) {
      // With 10000 bytes and the last newline at 4999, the first block (from 5904) has none; the
      // next (from 1808) finds it at i = 3191, so keep is 5000.
      const off_t begin = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
      const ::ssize_t n = ::pread(fd, block, static_cast<std::size_t>(end - begin), begin);
      if (n != end - begin) break;
      if (end == st.st_size && block[n - 1] == '\n') {
        lastIsNewline = true;
        break;
      }
      for (::ssize_t i = n - 1; i >= 0; --i)
        if (block[i] == '\n') {
          keep = begin + i + 1;
          break;
        }
      // No newline in the whole file: all of it is one torn line.
      if (keep < 0 && begin == 0) keep = 0;
      end = begin;
    }
    if (!lastIsNewline && keep >= 0) {
      if (::ftruncate(fd, keep) == 0)
        reporter_("pinspiral: cut a torn last line (" + std::to_string(st.st_size - keep) + " bytes) off " + path_);
      else
        reporter_("pinspiral: cannot cut the torn last line off " + path_ + ": " + std::strerror(errno));
    }
  }
  ::close(fd);
}

void LocalAnalyticsSink::WriteOut(bool last) {
  std::string error;
  const std::size_t written = Append(writing_, &error);
  if (written == writing_.size()) {
    if (failing_) reporter_("pinspiral: " + path_ + " is written again");
    failing_ = false;
    writing_.clear();
    return;
  }
  // Only the unwritten rest stays, perhaps starting mid-line, so the next try continues at the
  // exact byte and repeats nothing.
  writing_.erase(0, written);
  if (!failing_) reporter_("pinspiral: cannot write " + path_ + ": " + error + "; the events wait and are tried again");
  failing_ = true;
  // A disk that stays dead, or a run that ends on one, cannot keep the lines forever.
  if (last || writing_.size() > kMaxWaiting) {
    reporter_("pinspiral: " + std::to_string(writing_.size()) + " bytes of analytics events were lost");
    writing_.clear();
    // Half a line may have gone out (now or in an earlier try): a line is whole or gone.
    CutTornLine();
  }
}

// Called and left with the lock held. Text from a failed round stays in front of the new lines,
// which keeps the file in logging order.
void LocalAnalyticsSink::WriteRound(std::unique_lock<std::mutex>& lock, bool last) {
  // Only newly taken bytes are counted, so retried text is not added to settled_ twice.
  const std::uint64_t taken = pending_.size();
  // Trading buffers keeps both their room, so steady logging allocates nothing.
  if (writing_.empty())
    std::swap(writing_, pending_);
  else
    writing_.append(pending_);
  pending_.clear();
  lock.unlock();
  if (!writing_.empty()) WriteOut(last);
  lock.lock();
  // Written, or tried at least once.
  settled_ += taken;
  flushed_.notify_all();
}

void LocalAnalyticsSink::BeginFrame() {
#if !PINSPIRAL_THREADS
  if (const Scene* scene = Scene::Current(); scene != nullptr && scene->FilesHeld()) return;
  std::unique_lock lock(mutex_);
  if (pending_.empty() && writing_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  // Failed lines wait out the retry interval unless new ones come.
  if (pending_.empty() && now < retryAt_) return;
  WriteRound(lock, false);
  // Text is left in writing_ only after a failed write.
  if (!writing_.empty()) retryAt_ = now + kRetryInterval;
#endif
}

void LocalAnalyticsSink::WriterLoop() {
  // Must come before the first append, or a new event would be glued onto the torn line.
  if (!path_.empty()) CutTornLine();
  std::unique_lock lock(mutex_);
  while (true) {
    while (pending_.empty() && !stopping_) {
      if (writing_.empty())
        wake_.wait(lock);
      else if (wake_.wait_for(lock, kRetryInterval) == std::cv_status::timeout)
        break;  // time to try the waiting text again
    }
    // Read before WriteRound releases the lock: if stopping_ is set during the write, another
    // round runs with last true.
    const bool last = stopping_;
    WriteRound(lock, last);
    // Lines logged during the final write get a round of their own before the thread ends.
    if (last && pending_.empty()) return;
  }
}

}  // namespace engine
