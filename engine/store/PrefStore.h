#pragma once
// The game's integer preferences (money and a few flags). Values live in memory; they
// reach prefs.json through the safe writer a second after the first unsaved change, on
// Flush (quit, app paused) and on QueueWrite (each time the save file is written, so
// money and the save never drift apart). Used from the game thread only.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/DataDirectory.h"
#include "engine/store/SafeFileReader.h"
#include "engine/store/SafeFileWriter.h"

namespace engine {

class PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.json";
  static constexpr double kSaveDelaySeconds = 1.0;
  // A few integers fit in far less; a larger file is refused like a broken one.
  static constexpr std::size_t kMaxFileBytes = 64u << 10;

  // Loads prefs.json (or its backup) at once. A value of prefs.json that cannot be used
  // (not a 32-bit integer) is taken from prefs.json.bak instead, and the mended values are
  // written back at once, leaving the backup as it was.
  PrefStore(const DataDirectory& directory, SafeFileWriter& writer);
  // Hands unsaved values to the writer, which flushes them before it stops.
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int GetInt(std::string_view key, int defaultValue) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;

  // Once per frame with the real clock.
  void Tick(double realNow);
  void QueueWrite();
  void Flush();
  // Forgets every value, saved or not (starting over); nothing is written for it.
  void Reset();

  bool HasUnsavedChanges() const { return _dirty; }
  LoadStatus LoadResult() const { return _loadResult; }
  // The compact text prefs.json gets: keys in sorted order, so equal values give equal bytes.
  std::string ToText() const;

 private:
  bool Accept(std::string_view text, std::string* error);
  void MendFromBackup(const DataDirectory& directory);
  void WriteText(std::string& out) const;

  SafeFileWriter& _writer;
  std::map<std::string, int, std::less<>> _values;
  bool _dirty = false;
  std::optional<double> _dirtySince;  // real time of the first unsaved change
  std::optional<double> _lastTick;
  LoadStatus _loadResult = LoadStatus::Missing;
  std::string _text;
  // Keys of the accepted copy whose values could not be used, each with why.
  std::vector<std::pair<std::string, std::string>> _unusable;
};

}  // namespace engine
