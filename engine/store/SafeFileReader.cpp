#include "engine/store/SafeFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/store/SafeFileWriter.h"

namespace engine {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads `path` and offers it to `accept`. A copy that is refused is moved aside.
bool TryCopy(const std::string& path, const AcceptText& accept, std::size_t maxBytes) {
  std::string text;
  std::string reason;
  bool ok = ReadWholeFile(path, text, &reason, maxBytes);
  if (ok) ok = accept(text, &reason);
  if (ok) return true;
  std::string moveError;
  const std::string movedTo = MoveAside(path, &moveError);
  if (!movedTo.empty())
    std::fprintf(stderr, "pinspiral: %s is unusable (%s); moved it aside to %s\n", path.c_str(),
                 reason.c_str(), BaseName(movedTo).c_str());
  else
    std::fprintf(stderr, "pinspiral: %s is unusable (%s); could not move it aside: %s\n",
                 path.c_str(), reason.c_str(), moveError.c_str());
  return false;
}

}  // namespace

const char* ToString(LoadStatus status) {
  switch (status) {
    case LoadStatus::Missing: return "missing";
    case LoadStatus::Loaded: return "loaded";
    case LoadStatus::LoadedFromBackup: return "loaded from backup";
    case LoadStatus::Unusable: return "unusable";
  }
  return "?";
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string* error, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  const auto tooLarge = [&] {
    if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return false;
  };
  // A regular file says its size up front; anything else is read until it passes the cap.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes)
    return tooLarge();
  std::string content;
  char buffer[65536];
  for (;;) {
    // One byte past the cap is enough to know the file is too large.
    const std::size_t left = maxBytes - content.size();
    const ssize_t n = ::read(fd, buffer, left >= sizeof(buffer) ? sizeof(buffer) : left + 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = std::string("cannot read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > maxBytes) return tooLarge();
  }
  ::close(fd);
  text = std::move(content);
  return true;
}

std::string MoveAside(const std::string& path, std::string* error) {
  const std::string stem = path + ".corrupt-" + Timestamp();
  for (int counter = 0; counter < 1000; ++counter) {
    const std::string target = counter == 0 ? stem : stem + "-" + std::to_string(counter);
    // link() never replaces an existing name, so an earlier moved-aside copy is safe.
    if (::link(path.c_str(), target.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        if (error) *error = std::string("cannot remove the original: ") + std::strerror(errno);
        ::unlink(target.c_str());
        return std::string();
      }
      return target;
    }
    if (errno == EEXIST) continue;
    // No hard links here (or `path` is a folder): rename, having checked the name is free.
    if (Exists(target)) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    if (error) *error = std::strerror(errno);
    return std::string();
  }
  if (error) *error = "too many moved-aside copies";
  return std::string();
}

LoadStatus ReadWithRecovery(const DataDirectory& directory, std::string_view name,
                            const AcceptText& accept, std::size_t maxBytes) {
  if (!DataDirectory::IsPlainFileName(name)) {
    std::fprintf(stderr, "pinspiral: refusing to read '%.*s': not a plain file name\n",
                 static_cast<int>(name.size()), name.data());
    return LoadStatus::Unusable;
  }
  const std::string path = directory.PathOf(name);
  const std::string bak = path + ".bak";
  const bool hasMain = Exists(path);
  const bool hasBackup = Exists(bak);
  if (!hasMain && !hasBackup) return LoadStatus::Missing;
  if (hasMain && TryCopy(path, accept, maxBytes)) return LoadStatus::Loaded;
  if (!hasBackup) return LoadStatus::Unusable;

  std::string text;
  std::string reason;
  if (!ReadWholeFile(bak, text, &reason, maxBytes) || !accept(text, &reason)) {
    std::string moveError;
    const std::string movedTo = MoveAside(bak, &moveError);
    std::fprintf(stderr, "pinspiral: the backup %s is unusable too (%s)%s%s; starting without it\n",
                 bak.c_str(), reason.c_str(), movedTo.empty() ? "" : "; moved it aside to ",
                 movedTo.empty() ? "" : BaseName(movedTo).c_str());
    return LoadStatus::Unusable;
  }
  // A bad NAME that could not be moved aside would become the backup of this write.
  if (Exists(path)) return LoadStatus::LoadedFromBackup;
  // NAME is gone by now, so this write leaves the backup as it is.
  std::string writeError;
  if (SafeFileWriter::WriteFileNow(directory.Path(), name, text, &writeError))
    std::fprintf(stderr, "pinspiral: restored %s from its backup\n", path.c_str());
  else
    std::fprintf(stderr, "pinspiral: loaded %s from its backup but could not restore it: %s\n",
                 path.c_str(), writeError.c_str());
  return LoadStatus::LoadedFromBackup;
}

}  // namespace engine
