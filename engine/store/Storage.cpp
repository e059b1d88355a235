#include "engine/store/Storage.h"

#include <cstdio>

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

}  // namespace

Storage::Storage(std::string directory)
    : _directory(std::move(directory)),
      _writer(_directory.IsUsable() ? _directory.Path() : std::string()),
      _prefs(_directory, _writer) {}

Storage::~Storage() {
  if (tCurrent == this) tCurrent = nullptr;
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
