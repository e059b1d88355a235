#pragma once
// Loads a data file written by SafeFileWriter, falling back on its backup. A file that
// cannot be read or is refused is never deleted: it is moved aside for a human to look
// at, and the backup is tried in its place.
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

LoadStatus ReadWithRecovery(const DataDirectory& directory, std::string_view name,
                            const AcceptText& accept);

bool ReadWholeFile(const std::string& path, std::string& text, std::string* error);

// Renames `path` to PATH.corrupt-YYYYMMDD-HHMMSS (with -N added if that is taken) without
// replacing anything. Returns the new path, or empty on failure.
std::string MoveAside(const std::string& path, std::string* error);

}  // namespace engine
