#pragma once
// A folder of its own for one fuzzing process, under $TMPDIR, removed when the process
// ends. Each input starts from an empty folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

class FuzzDir {
 public:
  FuzzDir() {
    const std::string pattern = (std::filesystem::temp_directory_path() / "pinspiral-fuzz-XXXXXX").string();
    std::string buffer = pattern;
    if (::mkdtemp(buffer.data()) == nullptr) std::abort();
    path_ = buffer;
    Instance() = this;
    std::atexit([] {
      if (Instance() != nullptr) Instance()->Remove();
    });
  }
  FuzzDir(const FuzzDir&) = delete;
  FuzzDir& operator=(const FuzzDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }

  // Empties the folder for the next input, keeping the folder itself.
  void Clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }

  void Remove() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    Instance() = nullptr;
  }

 private:
  static FuzzDir*& Instance() {
    static FuzzDir* instance = nullptr;
    return instance;
  }
  std::filesystem::path path_;
};

}  // namespace fuzz_support
