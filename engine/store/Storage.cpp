#include "engine/store/Storage.h"

#include <cstdio>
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
