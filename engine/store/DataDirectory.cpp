/*
 * Chooses the run's data folder, tries to create it, and builds file paths inside it. Resolve
 * supplies the string for the constructor, which settles usability once. PathOf and Holds do not
 * consult that verdict, so callers ask IsUsable themselves.
 */
#include "engine/store/DataDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

std::string_view Env(const char* name) {
  // Unset and empty variables both come back as an empty view, so Resolve falls through to its
  // next source.
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

DataDirectory::DataDirectory(std::string path) : _path(std::move(path)) {
  namespace fs = std::filesystem;
  if (_path.empty()) {
    _problem = "no data directory given";
  } else {
    std::error_code ec;
    // The error_code overload turns a filesystem failure into _problem instead of an exception.
    fs::create_directories(_path, ec);
    if (ec) {
      _problem = ec.message();
    } else if (!fs::is_directory(_path, ec)) {
      _problem = "exists but is not a directory";
    } else {
      _usable = true;
    }
  }
  if (!_usable)
    std::fprintf(stderr, "pinspiral: could not use data directory '%s': %s; progress will not be saved\n",
                 _path.c_str(), _problem.c_str());
}

std::string DataDirectory::Resolve(std::string_view explicitDir) {
  if (!explicitDir.empty()) return std::string(explicitDir);
  if (const auto fromEnv = Env("PINSPIRAL_DATA_DIR"); !fromEnv.empty()) return std::string(fromEnv);
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  if (const auto xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return (std::filesystem::path(xdg) / "pinspiral").string();
  if (const auto home = Env("HOME"); !home.empty())
    return (std::filesystem::path(home) / ".local" / "share" / "pinspiral").string();
  return std::string();
}

bool DataDirectory::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A backslash separates folders on Windows, and a NUL would cut the name short in C calls.
  for (const char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::string DataDirectory::PathOf(std::string_view name) const {
  // An absolute `name` would replace _path entirely: "/a" joined onto "/data" gives "/a".
  return (std::filesystem::path(_path) / std::filesystem::path(name)).string();
}

bool DataDirectory::Holds(std::string_view name) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling one still counts.
  return std::filesystem::exists(std::filesystem::symlink_status(PathOf(name), ec));
}

}  // namespace engine
