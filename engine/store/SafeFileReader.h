#pragma once
// Loads a data file written by SafeFileWriter, falling back on its backup. A file that
// cannot be read or is refused is never deleted: it is moved aside for a human to look
// at, and the backup is tried in its place.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/store/DataDirectory.h"

namespace engine {

enum class LoadStatus {
  Missing,           // neither NAME nor NAME.bak exists
  Loaded,            // NAME was accepted
  LoadedFromBackup,  // NAME was missing or bad; NAME.bak was accepted and copied back
  Unusable,          // a copy exists but none was accepted; the bad ones are moved aside
};
const char* ToString(LoadStatus status);

// Takes the text of a candidate copy. Returns false (with a reason) to refuse it; it must
// leave its target untouched when it refuses.
using AcceptText = std::function<bool(std::string_view text, std::string* error)>;

// The most a data file may hold unless its reader says otherwise: far above any file the
// game writes, and small enough that a start never holds much more than a normal one.
inline constexpr std::size_t kDefaultMaxFileBytes = 4u << 20;

// A copy larger than maxBytes is refused like an unreadable one, without being read.
LoadStatus ReadWithRecovery(const DataDirectory& directory, std::string_view name,
                            const AcceptText& accept, std::size_t maxBytes = kDefaultMaxFileBytes);

// Reads at most maxBytes; a longer file (or an endless one such as /dev/zero) is refused
// after reading no more than maxBytes + 1 bytes.
bool ReadWholeFile(const std::string& path, std::string& text, std::string* error,
                   std::size_t maxBytes = kDefaultMaxFileBytes);

// Renames `path` to PATH.corrupt-YYYYMMDD-HHMMSS (with -N added if that is taken) without
// replacing anything. Returns the new path, or empty on failure.
std::string MoveAside(const std::string& path, std::string* error);

}  // namespace engine
