#pragma once
// The studio utility library's storage helper: saves and loads a record as one JSON file
// in the data directory of the storage bound to this thread. The JSON text is made at
// the moment of the call; the disk work happens on the writer thread.
//
// Every function refuses a file name with a folder part or `..` (a message on stderr and
// no effect), because names come from scene data.
#include <cstddef>
#include <string>

#include "engine/store/JsonSerializer.h"
#include "engine/store/SafeFileReader.h"
#include "engine/store/Storage.h"

class VelkUtilies {
 public:
  // The data directory joined with `filePath`; empty when refused.
  static std::string GetDataPath(const std::string& filePath);

  template <class T>
  static void SaveData(const T& data, const std::string& filename) {
    engine::Storage* storage = StorageFor(filename, "save");
    if (!storage) return;
    storage->Writer().Write(filename, engine::ToJsonText(data));
    // Money lives in the preferences: it goes to disk with the save it belongs to.
    storage->Prefs().QueueWrite();
  }

  // No copy at all: `data` is written there and Missing returned. Otherwise the file (or
  // its backup) is read into `data`; a copy that does not read leaves `data` untouched.
  // Unusable: nothing was accepted, and nothing is written here (the bad copies are moved
  // aside, so the next SaveData starts a fresh file).
  // A copy larger than maxBytes is refused without being read, like a broken one.
  template <class T>
  static engine::LoadStatus LoadData(const std::string& filename, T& data,
                                     std::size_t maxBytes = engine::kDefaultMaxFileBytes) {
    engine::Storage* storage = StorageFor(filename, "load");
    if (!storage) return engine::LoadStatus::Unusable;
    // A save still queued must be on disk before the disk is read.
    storage->Writer().Flush();
    const engine::LoadStatus status = engine::ReadWithRecovery(
        storage->Directory(), filename,
        [&data](std::string_view text, std::string* error) { return engine::FromJsonText(text, data, error); },
        maxBytes);
    if (status == engine::LoadStatus::Missing) SaveData(data, filename);
    // What is left of a file that did not read must not become the backup.
    if (status == engine::LoadStatus::LoadedFromBackup || status == engine::LoadStatus::Unusable)
      storage->Writer().KeepBackup(filename);
    return status;
  }

  // Counts a save that is still queued as written, and a queued delete as done.
  static bool CheckExitsData(const std::string& filename);
  // Deletes the file itself; its backup stays.
  static void DeleteExitsSaveData(const std::string& fileName);
  // Asks to start over: once the running scene is gone, the file, its backup and the
  // preferences are moved into a dated folder of the data directory and a fresh game
  // starts (the app does both; see Storage::StartOver).
  static void RequestStartOver(const std::string& fileName);

 private:
  // The storage to use, or null (after a message) for a refused name or no storage.
  static engine::Storage* StorageFor(const std::string& filename, const char* action);
};

namespace VelkCore {
using ::VelkUtilies;
}  // namespace VelkCore
