/*
 * Turns the program's arguments into one CommandLine and holds the help text that describes them.
 * ParseCommandLine walks the arguments once from left to right, fetching each option's value
 * through two small lambdas and checking numbers and sizes with the helpers above it. A refused
 * argument stops the parse with a message in *error. Pairs of options that exclude or require each
 * other are judged only after the walk, so their order on the line does not matter. Nothing is
 * opened or run here: paths are stored as text.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "app/Autoplay.h"

namespace {

// Takes what from_chars takes for a double, so "2.5" and "1e3" (1000) pass while a leading blank
// or plus sign fails. out may already be overwritten when this returns false: "5x" stores 5 and is
// then refused, so a caller must drop the value on failure.
bool ParseNonNegative(const std::string& text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, out);
  // end == last refuses trailing text. from_chars also reads "inf" and "nan" as numbers, which is
  // why isfinite is needed besides the sign check.
  return ec == std::errc() && end == last && std::isfinite(out) && out >= 0.0;
}

// Decimal digits only: no sign, no blanks, nothing past 2^64 - 1.
bool ParseSeed(const std::string& text, std::uint64_t& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  // An empty text fails here because no digit is found, and 18446744073709551616 fails with an
  // out-of-range error instead of wrapping to 0.
  const auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last;
}

// "WxH" with each side a whole number from 100 to 8192.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  // Splits at the first x, lower case only. In "540x960x2" the second part is "960x2", which
  // ParseSeed refuses for its trailing text; in "x960" the empty width is refused too.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (!ParseSeed(text.substr(0, x), w) || !ParseSeed(text.substr(x + 1), h)) return false;
  // Checked while still 64 bits wide, so the casts to int below cannot lose anything. width and
  // height are written only once both sides have passed.
  if (w < 100 || h < 100 || w > 8192 || h > 8192) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

// The limits and defaults quoted here are plain text, not built from the constants: 540x960
// repeats the defaults in CommandLine, and 0 to 30 repeats kMaxTapRate. Changing one means
// changing the other.
std::string UsageText() {
  return "usage: pinspiral [options]\n"
         "\n"
         "Pin Spiral: balls roll down a winding road and pay at every pin they touch.\n"
         "\n"
         "options:\n"
         "Without --headless the game opens a window (540 x 960) and plays until it is closed.\n"
         "\n"
         "  --window WxH      the window's size in pixels (default 540x960)\n"
         "  --screenshot FILE in a window, write the last frame as a PNG; every frame is then\n"
         "                    1/60 s of play (not with --headless, which draws nothing)\n"
         "  --frames N        in a window, stop after N frames (with --seconds, whichever first)\n"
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
         "  --autoplay POLICY play by itself:\n"
         "                    greedy: every half second press the next-map button when it\n"
         "                    can be, else the special ball or a rewarded offer when ready,\n"
         "                    else the cheapest priced button that can be afforded\n"
         "                    random (headless only): at seeded random moments press any\n"
         "                    widget on screen, tap, hold and drag the play area, use two\n"
         "                    fingers, touch as a popup or an ad opens; checks the game at\n"
         "                    every physics step (balls, money, offers, speed, map buttons,\n"
         "                    view) and that saves restore; a broken check ends the run\n"
         "                    with exit status 1 and \"seed, time: check: what\" on stderr\n"
         "  --tap-rate R      tap the play area R times a second (0 to 30, default 0) at random\n"
         "                    places away from the buttons\n"
         "  --seed N          seed of the taps' places and of every random shake (an unsigned\n"
         "                    64-bit number, default 1); the same command line plays the same game\n"
         "  --dump-hud        add to the summary line what the HUD shows: the money, each priced\n"
         "                    and offer button's label, state and rectangle (in the touch\n"
         "                    script's pixels), and every catalogue cell\n"
         "  --report FILE     in a headless run, write FILE: a CSV with a header and one row\n"
         "                    per minute of play (money, each map's income per second, balls,\n"
         "                    pins and loops, purchases of each kind, offers, ads shown);\n"
         "                    brought up to date each minute and written whole when the\n"
         "                    run ends (exit status 1 when it cannot be)\n"
         "  --ads MODE        how the local test ads behave: fill (load after a second, the\n"
         "                    default), fail (never load) or slow (load after 20 seconds)\n"
         "  --today DATE      take DATE (YYYY-MM-DD) as today's date, for the day-by-day reports\n"
         "  --offline         play as if the device had no network connection\n"
         "  --cheat           show a debug button that sets the money to $1B\n"
         "  --export-save FILE\n"
         "                    write the progress in the data directory (the save and the\n"
         "                    preferences) to FILE as one JSON text, then stop\n"
         "  --import-save FILE\n"
         "                    check FILE (an exported save) and make it the progress in the\n"
         "                    data directory, then stop; a broken FILE changes nothing\n"
         "  --help            show this text\n";
}

// error must not be null: it is written without a check on each failure, and left alone on
// success. An option given twice is accepted and the later value wins.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Hands out the argument after the option and steps i onto it, so the loop's own ++i then
    // passes over it. The next argument is taken whatever it looks like: "--data-dir --headless"
    // names a folder called --headless and does not turn headless on.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        *error = arg + " needs " + what;
        return nullptr;
      }
      // arg is a reference bound to the option's own element, so it still names the option after i
      // has moved; messages built later rely on that.
      return &args[++i];
    };
    // A file or folder the option cannot do without: missing and empty are each refused.
    auto path = [&](const char* what, const std::string& emptyError) -> const std::string* {
      const std::string* v = value(what);
      if (v != nullptr && v->empty()) {
        *error = emptyError;
        return nullptr;
      }
      // Null here means value() ran out of arguments and has already set *error.
      return v;
    };
    // Help does not end the walk: a faulty option after it still makes the whole parse fail.
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--seconds") {
      const std::string* v = value("a number of seconds");
      if (v == nullptr) return std::nullopt;
      if (!ParseNonNegative(*v, line.seconds)) {
        *error = "--seconds needs a number of seconds of 0 or more, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--data-dir") {
      const std::string* v = path("a folder", "--data-dir needs a folder");
      if (v == nullptr) return std::nullopt;
      line.dataDir = *v;
    } else if (arg == "--touch-script") {
      // Fetched with value(), not path(), so an empty name is accepted and means the same as
      // leaving the option out.
      const std::string* v = value("a file");
      if (v == nullptr) return std::nullopt;
      line.touchScriptPath = *v;
    } else if (arg == "--autoplay") {
      const std::string* v = value("a way of playing (greedy or random)");
      if (v == nullptr) return std::nullopt;
      if (*v != "greedy" && *v != "random") {
        *error = "--autoplay takes greedy or random, not \"" + *v + "\"";
        return std::nullopt;
      }
      // Both flags are set each time, so a repeated option replaces the earlier choice: greedy
      // followed by random leaves only randomPlay on.
      line.autoplay = *v == "greedy";
      line.randomPlay = *v == "random";
    } else if (arg == "--tap-rate") {
      const std::string* v = value("a number of taps per second");
      if (v == nullptr) return std::nullopt;
      // The upper limit is tested only after the text has parsed. The 30 in the message is a
      // literal that has to follow kMaxTapRate.
      if (!ParseNonNegative(*v, line.tapRate) || line.tapRate > kMaxTapRate) {
        *error = "--tap-rate needs a number of taps per second from 0 to 30, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--seed") {
      const std::string* v = value("a number");
      if (v == nullptr) return std::nullopt;
      if (!ParseSeed(*v, line.seed)) {
        *error = "--seed needs a whole number from 0 to 18446744073709551615, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--dump-hud") {
      line.dumpHud = true;
    } else if (arg == "--report") {
      const std::string* v = path("a CSV file to write", "--report needs a file name");
      if (v == nullptr) return std::nullopt;
      line.reportPath = *v;
    } else if (arg == "--ads") {
      const std::string* v = value("a way for the ads to behave (fill, fail or slow)");
      if (v == nullptr) return std::nullopt;
      // The mode is kept apart until it is known to be valid, so run.ads changes only for a
      // recognised word.
      const std::optional<engine::LocalAdMode> mode = engine::LocalAdService::ParseMode(*v);
      if (!mode) {
        *error = "--ads takes fill, fail or slow, not \"" + *v + "\"";
        return std::nullopt;
      }
      line.run.ads = *mode;
    } else if (arg == "--today") {
      const std::string* v = value("a date (YYYY-MM-DD)");
      if (v == nullptr) return std::nullopt;
      line.run.today = engine::CalendarDate::ParseIso(*v);
      if (!line.run.today) {
        *error = "--today needs a real date written YYYY-MM-DD, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--screenshot") {
      const std::string* v = path("a PNG file to write", "--screenshot needs a file name");
      if (v == nullptr) return std::nullopt;
      line.screenshotPath = *v;
    } else if (arg == "--frames") {
      const std::string* v = value("a number of frames");
      if (v == nullptr) return std::nullopt;
      std::uint64_t frames = 0;
      // 0 is refused because in CommandLine::frames it stands for running until the player quits.
      // The upper limit also keeps the cast to a signed number exact.
      if (!ParseSeed(*v, frames) || frames == 0 || frames > 100000000) {
        *error = "--frames needs a whole number of frames from 1 to 100000000, not \"" + *v + "\"";
        return std::nullopt;
      }
      line.frames = static_cast<std::int64_t>(frames);
    } else if (arg == "--window") {
      const std::string* v = value("a size WxH");
      if (v == nullptr) return std::nullopt;
      if (!ParseWindowSize(*v, line.windowWidth, line.windowHeight)) {
        *error = "--window needs a size such as 540x960 (each side 100 to 8192), not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--offline") {
      line.run.offline = true;
    } else if (arg == "--cheat") {
      line.run.cheat = true;
    } else if (arg == "--export-save" || arg == "--import-save") {
      // One branch serves both options; arg supplies the name for the message and then picks the
      // field to fill.
      const std::string* v = path("a file", arg + " needs a file name");
      if (v == nullptr) return std::nullopt;
      (arg == "--export-save" ? line.exportSavePath : line.importSavePath) = *v;
    } else if (arg == "--scene") {
      // As with the touch script, an empty name passes and leaves the built-in scene in use.
      const std::string* v = value("a file");
      if (v == nullptr) return std::nullopt;
      line.scenePath = *v;
    } else {
      *error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  // Tested on the finished line because either option may come first. An empty path counts as not
  // given, which holds since path() refuses empty names for both.
  if (!line.exportSavePath.empty() && !line.importSavePath.empty()) {
    *error = "--export-save and --import-save cannot be used together";
    return std::nullopt;
  }
  // The report counts minutes of play on the virtual clock.
  if (!line.headless && !line.reportPath.empty()) {
    *error = "--report needs --headless: the report counts minutes of a headless run";
    return std::nullopt;
  }
  // A headless run draws nothing, so it has no frame to write.
  if (line.headless && !line.screenshotPath.empty()) {
    *error = "--screenshot needs a window: a --headless run draws no frames";
    return std::nullopt;
  }
  return line;
}
