// Feeds arbitrary bytes to the preference loader as prefs.json. A file past the size cap
// must be refused; whatever is accepted must write a text that loads again to the very
// same text; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzDir.h"
#include "engine/store/PrefStore.h"
#include "engine/store/Storage.h"

namespace {

void Put(const std::filesystem::path& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz_support::FuzzDir dir;
  dir.Clear();
  Put(dir.Path() / engine::PrefStore::kFileName, reinterpret_cast<const char*>(data), size);
  std::string written;
  {
    engine::Storage storage(dir.Str());
    const engine::LoadStatus status = storage.Prefs().LoadResult();
    if (size > engine::PrefStore::kMaxFileBytes && status == engine::LoadStatus::Loaded) {
      std::fprintf(stderr, "a prefs file of %zu bytes was read past the cap\n", size);
      std::abort();
    }
    if (status != engine::LoadStatus::Loaded) return 0;
    written = storage.Prefs().ToText();
  }
  dir.Clear();
  Put(dir.Path() / engine::PrefStore::kFileName, written.data(), written.size());
  engine::Storage again(dir.Str());
  if (again.Prefs().LoadResult() != engine::LoadStatus::Loaded || again.Prefs().ToText() != written) {
    std::fprintf(stderr, "prefs did not round-trip:\n%s\n%s\n", written.c_str(), again.Prefs().ToText().c_str());
    std::abort();
  }
  return 0;
}
