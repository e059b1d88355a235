#pragma once
// The folder that holds the save file, prefs.json and the analytics log for one run.
// `app/` picks it (command line, environment, platform folder) and hands it down; the
// engine only ever joins plain file names onto it.
#include <string>
#include <string_view>

namespace engine {

class DataDirectory {
 public:
  // Creates the folder (and its parents) if needed. A folder that cannot be made is
  // reported on stderr; the run goes on in memory and every later write reports why.
  explicit DataDirectory(std::string path);

  // The folder a run should use: `explicitDir` (from --data-dir) if given, else
  // $PINSPIRAL_DATA_DIR, else $XDG_DATA_HOME/pinspiral, else $HOME/.local/share/pinspiral.
  // Empty when none of them is set.
  static std::string Resolve(std::string_view explicitDir = {});

  // A name a data file may have: no folder part, nothing that walks out of the folder.
  static bool IsPlainFileName(std::string_view name);

  const std::string& Path() const { return _path; }
  bool IsUsable() const { return _usable; }
  const std::string& Problem() const { return _problem; }

  // The folder joined with `name`; the caller has checked IsPlainFileName.
  std::string PathOf(std::string_view name) const;
  // Whether anything by that name is in the folder (a broken link or a folder counts too).
  bool Holds(std::string_view name) const;

 private:
  std::string _path;
  bool _usable = false;
  std::string _problem;
};

}  // namespace engine
