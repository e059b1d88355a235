#include "engine/store/Storage.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

thread_local Storage* tCurrent = nullptr;

// A missing binding is a slip of the game's own code, but losing a preference must not
// end the run; say so once per thread so the log is not flooded.
PrefStore* CurrentPrefs(std::string_view key) {
  if (Storage* storage = Storage::Current()) return &storage->Prefs();
  thread_local bool told = false;
  if (!told) {
    told = true;
    std::fprintf(stderr, "pinspiral: preference '%.*s' used with no storage bound; not kept\n",
                 static_cast<int>(key.size()), key.data());
  }
  return nullptr;
}

// A write that was cut short leaves NAME.tmp (and, from older versions, NAME.bak.tmp)
// next to the files it was replacing; none of them is ever read, so they go.
DataDirectory OpenDirectory(std::string path) {
  DataDirectory directory(std::move(path));
  if (!directory.IsUsable()) return directory;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(directory.Path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError))
      std::fprintf(stderr, "pinspiral: removed %s, left by an interrupted write\n", name.c_str());
  }
  return directory;
}

}  // namespace

Storage::Storage(std::string directory)
    : _directory(OpenDirectory(std::move(directory))),
      _writer(_directory.IsUsable() ? _directory.Path() : std::string()),
      _prefs(_directory, _writer) {}

Storage::~Storage() {
  if (tCurrent == this) tCurrent = nullptr;
}

void Storage::RequestStartOver(std::vector<std::string> names) {
  _startOverNames.clear();
  for (std::string& name : names)
    if (DataDirectory::IsPlainFileName(name)) _startOverNames.push_back(std::move(name));
  _startOverRequested = true;
}

std::string Storage::StartOver() {
  namespace fs = std::filesystem;
  _startOverRequested = false;
  std::vector<std::string> names = std::move(_startOverNames);
  _startOverNames.clear();
  names.emplace_back(PrefStore::kFileName);
  // What the last scene left lands first (so the folder holds all of it, and nothing it
  // wrote arrives afterwards); then the preferences are forgotten.
  _prefs.QueueWrite();
  _writer.Flush();
  _prefs.Reset();
  for (const std::string& name : names) _writer.Forget(name);
  if (!_directory.IsUsable()) return std::string();

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "startover-%Y%m%d-%H%M%S", &local);
  std::error_code ec;
  fs::path folder;
  for (int counter = 0; counter < 1000; ++counter) {
    folder = fs::path(_directory.Path()) / (counter == 0 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(counter));
    if (fs::create_directory(folder, ec)) break;
    folder.clear();
    if (ec) break;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "pinspiral: cannot start over: no folder to keep the old progress in (%s)\n",
                 ec ? ec.message().c_str() : "too many");
    return std::string();
  }
  bool moved = true;
  for (const std::string& name : names)
    for (const char* suffix : {"", ".bak"}) {
      const fs::path from = fs::path(_directory.PathOf(name + suffix));
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      fs::rename(from, folder / (name + suffix), ec);
      if (ec) {
        moved = false;
        std::fprintf(stderr, "pinspiral: cannot move %s%s aside to start over: %s\n", name.c_str(), suffix,
                     ec.message().c_str());
      }
    }
  std::fprintf(stderr,
               "pinspiral: started over%s; the old save and preferences are in %s (move them back to undo)\n",
               moved ? "" : " (not everything could be moved)", folder.string().c_str());
  return folder.string();
}

std::vector<std::string> Storage::Close() {
  _prefs.QueueWrite();
  return _writer.Stop();
}

Storage* Storage::Current() { return tCurrent; }
void Storage::SetCurrent(Storage* storage) { tCurrent = storage; }

Storage::Bind::Bind(Storage& storage) : _previous(tCurrent) { tCurrent = &storage; }
Storage::Bind::~Bind() { tCurrent = _previous; }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const PrefStore* prefs = CurrentPrefs(key);
  return prefs ? prefs->GetInt(key, defaultValue) : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  if (PrefStore* prefs = CurrentPrefs(key)) prefs->SetInt(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  const PrefStore* prefs = CurrentPrefs(key);
  return prefs && prefs->HasKey(key);
}

}  // namespace engine
