#pragma once
// Everything one run keeps on disk: its data directory, the writer thread and the
// preferences. The scene binds its Storage to the game thread while it runs, so the game's
// static helpers (PlayerPrefs, VelkUtilies) reach the right folder, and two scenes in one
// test process never share files.
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/DataDirectory.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SafeFileWriter.h"

namespace engine {

class Storage {
 public:
  // Files that an interrupted write left behind (NAME.tmp) are removed first.
  explicit Storage(std::string directory);
  // Unsaved preferences are queued, then the writer flushes and stops.
  ~Storage();

  // The end of a run: unsaved preferences are queued, every waiting file gets its last
  // try and the writer stops. Returns the files that could not be written, each as
  // "NAME (why)"; the caller tells the player. Nothing is written after this.
  std::vector<std::string> Close();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // Starting over. The game asks for it with the names of its own files; the app, once
  // that scene is gone, calls StartOver, which writes what is still queued, then moves
  // those files, prefs.json and their backups into a new folder
  // startover-YYYYMMDD-HHMMSS of the data directory (so a mistaken press can be undone
  // by moving them back), says where on stderr and forgets the preferences. The next
  // scene then starts as on the first day. Returns the folder, or empty on failure.
  void RequestStartOver(std::vector<std::string> names);
  bool StartOverRequested() const { return _startOverRequested; }
  std::string StartOver();

  const DataDirectory& Directory() const { return _directory; }
  SafeFileWriter& Writer() { return _writer; }
  PrefStore& Prefs() { return _prefs; }

  // The storage bound to this thread, or null.
  static Storage* Current();
  static void SetCurrent(Storage* storage);

  // Binds a storage for the life of the scope and puts back the one bound before.
  class Bind {
   public:
    explicit Bind(Storage& storage);
    ~Bind();
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;

   private:
    Storage* _previous = nullptr;
  };

 private:
  // Declaration order is destruction order reversed: prefs hand their last values to the
  // writer before the writer stops.
  DataDirectory _directory;
  SafeFileWriter _writer;
  PrefStore _prefs;
  bool _startOverRequested = false;
  std::vector<std::string> _startOverNames;
};

// The game's view of the preference store of the storage bound to this thread. Without a
// bound storage reads give the default and writes are dropped, with a message.
class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static bool HasKey(std::string_view key);
};

}  // namespace engine
