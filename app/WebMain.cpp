// pinspiral in the browser: the page (web/index.html) turns its query into the command
// line (?autoplay=greedy&seed=7 is --autoplay greedy --seed 7), mounts the saves' folder
// /data from IndexedDB and calls main. A headless run plays its virtual clock in slices
// of a few milliseconds per animation frame, so the page stays responsive, and shows its
// summary line on the page and the console. A window run draws on the canvas each
// animation frame; every committed file write and every time the page is hidden or
// closed, /data is copied back to IndexedDB.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>  // glReadPixels, for the frame benchmark

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/SaveTransfer.h"
#include "app/Summary.h"
#include "app/WindowRun.h"
#include "bench/FullRoad.h"
#include "engine/render/EmbeddedFonts.h"
#include "engine/render/UiArtFile.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SafeFileWriter.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Button.h"
#include "game/SceneLoader.h"
#include "ui/UIManager.h"
#include "ui/UIPanelSetting.h"

// The HUD's art as baked at build time (BakedUiArtWeb.cpp).
std::span<const std::uint8_t> BakedUiArt();
// The built-in scene as baked at build time (BakedSceneWeb.cpp).
std::span<const std::uint8_t> BakedScene();

extern "C" {
void pinspiral_store_sync();
void pinspiral_page_summary(const char* text);
void pinspiral_page_message(const char* text);
void pinspiral_page_export(const char* text);
void pinspiral_page_import();
void pinspiral_store_sync_then_reload();
void pinspiral_page_after_saves();
}

namespace {

// A headless run draws nothing, so most of each animation frame is its own; under 50 ms
// the browser does not count it as a long task.
constexpr double kSliceMilliseconds = 40.0;
constexpr std::int64_t kFramesPerStep = 120;

std::optional<CommandLine> g_line;
WindowOptions g_windowOptions;
std::optional<SceneConfig> g_scene;
std::unique_ptr<HeadlessSession> g_headless;
std::unique_ptr<GameWindow> g_window;
bool g_syncWanted = false;
bool g_replaced = false;  // an import took over /data: the page reloads with it
std::string g_text;
constexpr const char* kSaveFolder = "/data";

// ?bench=1 (tests/web/bench.mjs): map 0 grown to every loop, pin and ball, then the time
// of drawn frames and of undrawn ones (the game's own work), reported on the page.
struct Bench {
  bool on = false;
  int phase = 0;  // 0 grow, 1 drawn, 2 undrawn
  int frames = 0;
  double drawnMs = 0.0;
  double undrawnMs = 0.0;
  double firstRaf = 0.0;
  double lastRaf = 0.0;
  bool grown = false;
};
Bench g_bench;
constexpr int kBenchWarm = 120;
constexpr int kBenchFrames = 600;

void BenchFrame() {
  Bench& b = g_bench;
  if (b.phase == 0) {
    g_window->SetDrawing(false);
    engine::Scene& scene = g_window->Scene();
    b.grown = full_road::Grow(*g_window->World().roads[0], [&scene] { scene.Tick(1.0 / 60.0); });
    g_window->SetDrawing(true);
    b.phase = 1;
    return;
  }
  const double start = emscripten_get_now();
  g_window->Frame();
  // The frame's pixels too, not only its commands: reading one back waits for the GPU
  // process (SwiftShader) to have drawn it.
  if (b.phase == 1) {
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  const double took = emscripten_get_now() - start;
  ++b.frames;
  if (b.frames <= kBenchWarm) {
    if (b.phase == 1) b.firstRaf = start;
    return;
  }
  if (b.phase == 1) {
    b.drawnMs += took;
    b.lastRaf = start;
    if (b.frames == kBenchWarm + kBenchFrames) {
      b.phase = 2;
      b.frames = 0;
      g_window->SetDrawing(false);
    }
    return;
  }
  b.undrawnMs += took;
  if (b.frames < kBenchWarm + kBenchFrames) return;
  char line[256];
  std::snprintf(line, sizeof line,
                "{\"grown\":%s,\"balls\":%d,\"drawn_ms\":%.3f,\"frame_interval_ms\":%.3f,\"undrawn_ms\":%.4f}",
                b.grown ? "true" : "false", static_cast<int>(g_window->World().roads[0]->_ballsOnMap.size()),
                b.drawnMs / kBenchFrames, (b.lastRaf - b.firstRaf) / (kBenchFrames - 1), b.undrawnMs / kBenchFrames);
  std::printf("%s\n", line);
  pinspiral_page_summary(line);
  emscripten_cancel_main_loop();
}

void Message(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  pinspiral_page_message(line.c_str());
}

// The built-in scene from its baked form, which needs no parsing of text; should that
// ever be refused, from its text as the desktop reads it.
std::optional<SceneConfig> LoadBuiltInScene(std::string* error) {
  std::string refused;
  std::optional<SceneConfig> scene = ReadBakedScene(BakedScene(), &refused);
  if (scene) return scene;
  std::fprintf(stderr, "pinspiral: %s; reading the scene's text instead\n", refused.c_str());
  return LoadDefaultScene(error);
}

// After committed writes (copies asked for while one runs fold into one more).
void SyncIfWanted() {
  if (!g_syncWanted) return;
  g_syncWanted = false;
  pinspiral_store_sync();
}

// The page may be ended next: the copy starts now, whatever is waiting.
void SyncNow() {
  g_syncWanted = false;
  pinspiral_store_sync();
}

void HeadlessSlice() {
  const double start = emscripten_get_now();
  while (emscripten_get_now() - start < kSliceMilliseconds) {
    if (!g_headless->Advance(kFramesPerStep)) continue;
    const HeadlessResult result = g_headless->Finish();
    std::printf("%s\n", result.summary.c_str());
    std::fflush(stdout);
    pinspiral_page_summary(result.summary.c_str());
    emscripten_cancel_main_loop();
    return;
  }
}



void WindowFrame() {
  if (g_replaced) return;
  if (g_bench.on) {
    BenchFrame();
    return;
  }
  const std::int64_t frame = g_window->FrameCount();
  // Asking the GL what it is waits for it to catch up: not before the first frame is drawn.
  if (frame == 1) std::printf("pinspiral: %s\n", g_window->Describe().c_str());
  g_window->Frame();
  // For the start-up benchmark: when the first frame of the game was drawn.
  if (frame == 0) EM_ASM(Module.firstFrameAt = performance.now(););
  SyncIfWanted();
}

// Everything the game holds goes to its files, so they are the progress as it stands.
void WriteEverything() {
  engine::Storage* storage = g_window->Store();
  if (storage == nullptr) return;
  storage->Prefs().Flush();
  storage->Writer().Flush();
}

void ExportClicked() {
  WriteEverything();
  std::string error;
  const std::optional<std::string> text = ExportSave(kSaveFolder, g_scene->saveName, &error);
  if (!text) {
    Message("Nothing to export: " + error);
    return;
  }
  pinspiral_page_export(text->c_str());
}

// The settings panel's two buttons, which only this build shows.
void OfferSaveTransfer() {
  const UIManager* hud = g_window->World().hud;
  UIPanelSetting* panel = hud != nullptr ? hud->panelSetting : nullptr;
  if (panel == nullptr || panel->exportButton == nullptr || panel->importButton == nullptr) return;
  panel->exportButton->gameObject().SetActive(true);
  panel->importButton->gameObject().SetActive(true);
  panel->exportButton->onClick.Add([] { ExportClicked(); });
  panel->importButton->onClick.Add([] { pinspiral_page_import(); });
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (g_window == nullptr || g_replaced) return EM_FALSE;
  g_window->SetPaused(event->hidden != 0);
  if (event->hidden != 0) SyncNow();
  return EM_FALSE;
}

}  // namespace

extern "C" {

// The page is being left (pagehide) or comes back: everything waiting is written and
// copied to IndexedDB before the browser may end the page.
EMSCRIPTEN_KEEPALIVE void pinspiral_web_hidden(int hidden) {
  if (g_window == nullptr || g_replaced) return;
  g_window->SetPaused(hidden != 0);
  if (hidden != 0) SyncNow();
}

// What the running game shows, as the headless summary line with the HUD (for the
// browser tests and the page's status).
EMSCRIPTEN_KEEPALIVE const char* pinspiral_web_state() {
  if (g_window == nullptr) return "";
  g_text = MakeSummary(g_window->World(), g_window->Elapsed(), g_window->FrameCount(), true);
  return g_text.c_str();
}

// The progress as one JSON text ("" when there is none), for the page's own use.
EMSCRIPTEN_KEEPALIVE const char* pinspiral_web_export() {
  if (g_window == nullptr || g_replaced) return "";
  WriteEverything();
  std::string error;
  g_text = ExportSave(kSaveFolder, g_scene->saveName, &error).value_or(std::string());
  return g_text.c_str();
}

// Imports an exported text: "" when it was taken (the page then reloads with it), else
// the reason it was refused, with the running game untouched.
EMSCRIPTEN_KEEPALIVE const char* pinspiral_web_import(const char* text) {
  if (g_window == nullptr || g_replaced) {
    g_text = "the game is not running";
    return g_text.c_str();
  }
  std::string error;
  if (!CheckImport(text, &error)) {
    g_text = error;
    return g_text.c_str();
  }
  // The running game saves what it has and stops for good, so nothing it holds can
  // overwrite the import afterwards.
  g_window->Quit();
  WriteEverything();
  g_replaced = true;
  emscripten_cancel_main_loop();
  if (!ImportSave(kSaveFolder, g_scene->saveName, text, &error)) {
    g_text = error;
    pinspiral_store_sync_then_reload();
    return g_text.c_str();
  }
  pinspiral_store_sync_then_reload();
  g_text.clear();
  return g_text.c_str();
}

// Makes the HUD's art again, here in the page, from the fonts at /fonts (the browser test
// puts them there), and compares it with the baked art: "" when they are the same, byte
// for byte, else what differs.
EMSCRIPTEN_KEEPALIVE const char* pinspiral_web_check_art() {
  std::string error;
  const std::optional<std::vector<std::uint8_t>> madeHere =
      engine::UiArtFile::MakeBaked(engine::RegularFontFile(), engine::BoldFontFile(), &error);
  if (!madeHere) {
    g_text = "the art cannot be made here: " + error;
    return g_text.c_str();
  }
  const std::vector<std::uint8_t>& made = *madeHere;
  const std::span<const std::uint8_t> baked = BakedUiArt();
  std::size_t at = 0;
  while (at < made.size() && at < baked.size() && made[at] == baked[at]) ++at;
  if (at == made.size() && at == baked.size()) {
    g_text.clear();
  } else {
    g_text = "the baked art (" + std::to_string(baked.size()) + " bytes) and the art made here (" +
             std::to_string(made.size()) + " bytes) differ from byte " + std::to_string(at);
  }
  return g_text.c_str();
}

}  // extern "C"

namespace {

// The rest of the start, once the saves' folder is back from IndexedDB: the game is
// built on it and plays.
void StartGame(const CommandLine& line) {
  if (line.headless) {
    HeadlessOptions options;
    options.seconds = line.seconds;
    // A fresh folder in memory, so the run starts as a fresh native one does.
    options.dataDir = line.dataDir.empty() ? "/tmp/headless" : line.dataDir;
    options.run = line.run;
    options.seed = line.seed;
    options.autoplay = line.autoplay;
    options.tapRate = line.tapRate;
    options.dumpHud = line.dumpHud;
    g_headless = std::make_unique<HeadlessSession>(*g_scene, options);
    emscripten_set_main_loop(HeadlessSlice, 0, EM_FALSE);
    return;
  }
  std::string error;
  if (!g_window->Open(*g_scene, g_windowOptions, &error)) {
    Message("pinspiral: cannot start the game: " + error);
    g_window.reset();
    return;
  }
  EM_ASM(performance.mark('pinspiral-open'));
  OfferSaveTransfer();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_main_loop(WindowFrame, 0, EM_FALSE);
}

}  // namespace

// The page calls back here once the saves are read (pinspiral_page_after_saves).
extern "C" EMSCRIPTEN_KEEPALIVE void pinspiral_web_saves_read() {
  if (!g_line) return;  // once, and only after main has set the start up
  const CommandLine line = *std::exchange(g_line, std::nullopt);
  StartGame(line);
}

// What needs no saves comes first, while the page still reads them from IndexedDB: the
// window with its shaders and HUD art, and the scene. The game itself waits for them.
int main(int argc, char** argv) {
  // For the start-up benchmark: where the page's time goes (tests/web/bench.mjs).
  EM_ASM(performance.mark('pinspiral-main'));
  std::vector<std::string> args(argv + 1, argv + argc);
  // The page's own option, not the command line's.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--bench") {
      g_bench.on = args[i + 1] != "0";
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  std::string error;
  std::optional<CommandLine> line = ParseCommandLine(args, &error);
  if (!line) {
    Message("pinspiral: " + error);
    return 2;
  }
  WindowOptions& window = g_windowOptions;
  if (!line->headless) {
    engine::SafeFileWriter::SetCommittedListener([] { g_syncWanted = true; });
    window.seconds = line->seconds;
    window.dataDir = line->dataDir.empty() ? "/data" : line->dataDir;
    window.run = line->run;
    window.seed = line->seed;
    window.multisample = 0;
    window.bakedArt = BakedUiArt();
    if (line->autoplay || line->tapRate > 0.0) {
      // The page's autoplay: the headless player's presses, in the canvas's pixels.
      const AutoplayOptions play{line->autoplay, line->tapRate, line->seed};
      auto player = std::make_shared<std::optional<Autoplay>>();
      window.beforeFrame = [player, play](GameWorld& world, engine::Scene& scene, std::int64_t frame) {
        if (!*player) player->emplace(scene, world, play);
        (*player)->BeforeFrame(frame);
      };
    }
    // The window first: the GL compiles the shaders while the scene is read.
    g_window = std::make_unique<GameWindow>();
    if (!g_window->OpenWindow(window, &error)) {
      Message("pinspiral: cannot start the game: " + error);
      g_window.reset();
      return 1;
    }
  }
  g_scene = line->scenePath.empty() ? LoadBuiltInScene(&error) : LoadSceneFile(line->scenePath, &error);
  if (!g_scene) {
    Message("pinspiral: the scene was refused: " + error);
    g_window.reset();
    return 2;
  }
  g_line = std::move(line);
  pinspiral_page_after_saves();
  return 0;
}
