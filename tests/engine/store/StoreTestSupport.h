#pragma once
// A fresh folder for one store test, with shorthands for the files in it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace store_test {

class TempDir {
 public:
  const std::string& Path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }

  void Put(const std::string& name, const std::string& text) const { testing_support::WriteFile(File(name), text); }
  std::string Get(const std::string& name) const { return testing_support::ReadFile(File(name)); }
  bool Has(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // Names in the folder that start with `prefix`.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_path)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }

 private:
  testing_support::TempDir _dir;
  std::string _path = _dir.Str();
};

}  // namespace store_test
