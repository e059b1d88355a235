#include "engine/store/PrefStore.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/store/JsonSerializer.h"

namespace engine {

PrefStore::PrefStore(const DataDirectory& directory, SafeFileWriter& writer) : _writer(writer) {
  _loadResult = ReadWithRecovery(directory, kFileName, [this](std::string_view text, std::string* error) {
    return Accept(text, error);
  }, kMaxFileBytes);
  // prefs.json did not read (or read from its backup): the next write must not make
  // what is left of it the backup.
  if (_loadResult == LoadStatus::LoadedFromBackup || _loadResult == LoadStatus::Unusable)
    _writer.KeepBackup(kFileName);
  if (_loadResult == LoadStatus::Loaded && !_unusable.empty()) MendFromBackup(directory);
  _unusable.clear();
}

void PrefStore::MendFromBackup(const DataDirectory& directory) {
  const std::string backupName = std::string(kFileName) + ".bak";
  std::string text;
  std::string why;
  nlohmann::json backup;
  const bool readable = ReadWholeFile(directory.PathOf(backupName), text, &why) &&
                        json_detail::ParseJsonText(text, backup, &why) && backup.is_object();
  for (const auto& [key, problem] : _unusable) {
    std::int32_t number = 0;
    std::string backupWhy;
    if (readable && backup.contains(key) && json_detail::ReadInt32(backup[key], number, &backupWhy, key)) {
      _values[key] = number;
      std::fprintf(stderr, "pinspiral: preference in %s unusable (%s); took %s = %d from %s\n", kFileName,
                   problem.c_str(), key.c_str(), static_cast<int>(number), backupName.c_str());
    } else {
      std::fprintf(stderr, "pinspiral: preference in %s unusable (%s) and %s has no usable value for it; left out\n",
                   kFileName, problem.c_str(), backupName.c_str());
    }
  }
  // The file on disk still holds the bad values: replace it, but keep the backup.
  _writer.KeepBackup(kFileName);
  _dirty = true;
  QueueWrite();
}

PrefStore::~PrefStore() {
  if (_dirty) QueueWrite();
}

bool PrefStore::Accept(std::string_view text, std::string* error) {
  nlohmann::json parsed;
  if (!json_detail::ParseJsonText(text, parsed, error)) return false;
  if (!parsed.is_object()) {
    if (error) *error = "expected an object of integers, found " + json_detail::TypeNameOf(parsed);
    return false;
  }
  std::map<std::string, int, std::less<>> values;
  std::vector<std::pair<std::string, std::string>> unusable;
  for (const auto& [key, value] : parsed.items()) {
    std::int32_t number = 0;
    std::string why;
    // One odd value is no reason to lose the others (money among them).
    if (!json_detail::ReadInt32(value, number, &why, key)) {
      std::fprintf(stderr, "pinspiral: ignoring preference in %s: %s\n", kFileName, why.c_str());
      unusable.emplace_back(key, why);
      continue;
    }
    values[key] = number;
  }
  _values = std::move(values);
  _unusable = std::move(unusable);
  return true;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  const auto found = _values.find(key);
  return found == _values.end() ? defaultValue : found->second;
}

void PrefStore::SetInt(std::string_view key, int value) {
  const auto found = _values.find(key);
  if (found != _values.end()) {
    if (found->second == value) return;
    found->second = value;
  } else {
    _values.emplace(std::string(key), value);
  }
  if (!_dirty) {
    _dirty = true;
    // The change happened during the frame after the last tick.
    _dirtySince = _lastTick;
  }
}

bool PrefStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void PrefStore::Tick(double realNow) {
  _lastTick = realNow;
  if (!_dirty) return;
  if (!_dirtySince) _dirtySince = realNow;
  if (realNow - *_dirtySince >= kSaveDelaySeconds) QueueWrite();
}

void PrefStore::WriteText(std::string& out) const {
  out.clear();
  out.push_back('{');
  bool first = true;
  for (const auto& [key, value] : _values) {
    if (!first) out.push_back(',');
    first = false;
    json_detail::AppendString(key, out);
    out.push_back(':');
    json_detail::AppendInt32(value, out);
  }
  out.push_back('}');
}

std::string PrefStore::ToText() const {
  std::string text;
  WriteText(text);
  return text;
}

void PrefStore::QueueWrite() {
  if (!_dirty) return;
  // Money changes at every pin touch, so this runs every second of play: the text is
  // built in a buffer that trades places with the writer's, and no allocation happens.
  WriteText(_text);
  _writer.WriteSwap(kFileName, _text);
  _dirty = false;
  _dirtySince.reset();
}

void PrefStore::Reset() {
  _values.clear();
  _dirty = false;
  _dirtySince.reset();
}

void PrefStore::Flush() {
  QueueWrite();
  _writer.Flush();
}

}  // namespace engine
