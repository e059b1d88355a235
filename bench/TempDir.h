#pragma once
// A folder of its own under the system's temporary one, made fresh and removed with the
// object, so two benchmarks run side by side never play into each other's saves.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_files {

class TempDir {
 public:
  explicit TempDir(const char* prefix = "pinspiral-bench") {
    std::string name = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace bench_files
