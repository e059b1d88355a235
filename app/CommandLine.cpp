#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace {

bool ParseSeconds(const std::string& text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last && std::isfinite(out) && out >= 0.0;
}

}  // namespace

std::string UsageText() {
  return "usage: pinspiral [options]\n"
         "\n"
         "Pin Spiral: balls roll down a winding road and pay at every pin they touch.\n"
         "\n"
         "options:\n"
         "  --headless        run without a window on a virtual clock at 60 frames per second,\n"
         "                    as fast as the machine allows, then print a JSON summary line\n"
         "  --seconds S       how many seconds of play a headless run covers (default 0)\n"
         "  --data-dir DIR    where the save file and preferences live (default:\n"
         "                    $PINSPIRAL_DATA_DIR, else $XDG_DATA_HOME/pinspiral,\n"
         "                    else ~/.local/share/pinspiral)\n"
         "  --scene FILE      load the scene (maps, roads, speeds, camera) from FILE instead\n"
         "                    of the one built into the game\n"
         "  --touch-script FILE\n"
         "                    replay the touches in FILE during a headless run, one per line:\n"
         "                    <seconds> <down|move|up> <finger> <x> <y>, pixels from the\n"
         "                    lower left of a 540 x 960 screen\n"
         "  --help            show this text\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        *error = arg + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--seconds") {
      const std::string* v = value("a number of seconds");
      if (v == nullptr) return std::nullopt;
      if (!ParseSeconds(*v, line.seconds)) {
        *error = "--seconds needs a number of seconds of 0 or more, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--data-dir") {
      const std::string* v = value("a folder");
      if (v == nullptr) return std::nullopt;
      if (v->empty()) {
        *error = "--data-dir needs a folder";
        return std::nullopt;
      }
      line.dataDir = *v;
    } else if (arg == "--touch-script") {
      const std::string* v = value("a file");
      if (v == nullptr) return std::nullopt;
      line.touchScriptPath = *v;
    } else if (arg == "--scene") {
      const std::string* v = value("a file");
      if (v == nullptr) return std::nullopt;
      line.scenePath = *v;
    } else {
      *error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  return line;
}
