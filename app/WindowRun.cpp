#include "app/WindowRun.h"

#include <cstdio>

#include "engine/base/Assert.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"

#if PINSPIRAL_HAS_WINDOW
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "core/GameEnums.h"
#include "engine/audio/AudioSystem.h"
#if defined(__EMSCRIPTEN__)
#include "engine/audio/WebAudioBackend.h"
#else
#include "engine/audio/SdlMixerBackend.h"
#endif
#include "engine/base/Threads.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/platform/LocalAnalyticsSink.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/WidgetRaycast.h"
#include "road/BallVisualModel.h"
#include "road/PoolManager.h"

namespace {

constexpr double kFixedFrame = 1.0 / 60.0;
// A stalled frame (a window being dragged, a debugger) is not a second of play.
constexpr double kLongestFrame = 0.25;

}  // namespace

struct GameWindow::Impl {
  // Declared in the order they must come up; they go down in reverse: the scene (and its
  // sound) first, then the stores flush, then the renderer's GL objects, then the window.
  engine::RenderWindow window;
  std::unique_ptr<engine::SceneRenderer> renderer;
  std::unique_ptr<engine::Storage> storage;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<engine::Scene::Bind> bind;
  GameWorld world;
  WindowOptions options;
  bool windowOpened = false;  // OpenWindow done
  bool fixedStep = false;
  bool quitDone = false;
  bool saved = true;
  std::int64_t frames = 0;
  double elapsed = 0.0;
  std::chrono::steady_clock::time_point last{};
  // Scratch of ApplySize, kept so a resize allocates only when the HUD has grown.
  std::vector<engine::Canvas*> screenCanvases;
  std::vector<std::pair<engine::RectTransform*, glm::vec2>> anchored;
#if defined(__EMSCRIPTEN__)
  engine::WebAudioBackend* sound = nullptr;
#else
  engine::SdlMixerBackend* sound = nullptr;
#endif
  bool paused = false;

  SceneConfig config;

  void BuildScene();
  void StartOver();
  void ApplySize();
  void DefineBallSprites(int maps);
  void PaceFrame();
};

// The scene's screen is the window's drawable; the HUD keeps its reference layout, scaled
// to the window's height, or to its width when the window is narrower than the phone
// (so the bottom row of buttons never leaves the screen). Hit tests read the same numbers.
// Widgets keep their anchored positions, as the HUD laid them out: a resized screen
// moves what is anchored to its edges along with them.
void GameWindow::Impl::ApplySize() {
  anchored.clear();
  screenCanvases.clear();
  for (const auto& object : scene->Objects()) {
    if (auto* canvas = object->GetComponent<engine::Canvas>();
        canvas != nullptr && canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay)
      screenCanvases.push_back(canvas);
    engine::RectTransform* rect = object->GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect != nullptr ? engine::FindCanvas(*object) : nullptr;
    if (canvas != nullptr && canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay &&
        &canvas->gameObject() != object.get())
      anchored.emplace_back(rect, rect->GetAnchoredPosition());
  }
  scene->screenWidth = window.Width();
  scene->screenHeight = window.Height();
  const float scale = std::min(static_cast<float>(window.Height()) / kReferenceHeight,
                               static_cast<float>(window.Width()) / kReferenceWidth);
  for (engine::Canvas* canvas : screenCanvases) canvas->scaleFactor = scale;
  // Scene order puts parents before their children, so each child is placed in its
  // parent's new rectangle.
  for (const auto& [rect, position] : anchored) rect->SetAnchoredPosition(position);
}

// Ball pictures in the HUD show the colour of that level's ball on that map, read from
// the pool's looks, and an animator playing "BallM_L" shows ball M, level L.
void GameWindow::Impl::DefineBallSprites(int maps) {
  engine::SpriteLibrary& sprites = renderer->Sprites();
  const PoolManager* pool = world.pool;
  for (int m = 0; m < maps; ++m)
    for (int level = 1; level <= kBallLevelCount; ++level) {
      const std::string sprite = "ball_" + std::to_string(m) + "_" + std::to_string(level);
      sprites.DefineState("Ball" + std::to_string(m) + "_" + std::to_string(level), sprite);
      const BallVisualModel* look = pool != nullptr ? pool->GetBallVisualData(m * kBallLevelCount + level - 1) : nullptr;
      const engine::Material* material =
          look != nullptr && look->_renderer != nullptr ? look->_renderer->GetMaterial() : nullptr;
      if (material == nullptr) continue;
      engine::SpriteLook ball;
      ball.kind = engine::SpriteKind::Icon;
      ball.icon = engine::SpriteIcon::Ball;
      ball.tint = material->GetColor("_Color");
      sprites.Define(sprite, ball);
    }
}

// On the real clock the game asks for its frame rate (60); a display without vsync (a
// virtual one) would otherwise spin as fast as it can.
void GameWindow::Impl::PaceFrame() {
#if defined(__EMSCRIPTEN__)
  return;  // the browser calls each frame at the display's rate
#endif
  if (fixedStep || options.vsync) return;
  const int rate = scene->GetTime().targetFrameRate;
  if (rate <= 0) return;
  const auto due = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(1.0 / rate));
  const auto now = std::chrono::steady_clock::now();
  if (due > now) std::this_thread::sleep_for(due - now);
}

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}

GameWindow::~GameWindow() {
  if (impl_->scene != nullptr && !impl_->quitDone) Quit();
  impl_->bind.reset();
  impl_->scene.reset();
  impl_->storage.reset();
  impl_->renderer.reset();
}

bool GameWindow::OpenWindow(const WindowOptions& options, std::string* error) {
  Impl& s = *impl_;
  if (s.windowOpened) return true;
  s.options = options;
  s.fixedStep = options.fixedStep || !options.screenshotPath.empty();
  engine::RenderWindowOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.hidden = options.hidden;
  windowOptions.vsync = options.vsync && !s.fixedStep;
  windowOptions.multisample = options.multisample;
  // The fonts and icons are made while the window and its context come up.
  s.renderer = std::make_unique<engine::SceneRenderer>(s.window);
  s.renderer->UseBakedArt(options.bakedArt);
#if PINSPIRAL_THREADS
  std::string prepareError;
  auto prepared = std::async(std::launch::async, [&s, &prepareError] { return s.renderer->Prepare(&prepareError); });
  const bool opened = s.window.Open(windowOptions, error);
  if (!prepared.get()) {
    if (error != nullptr) *error = prepareError;
    return false;
  }
#else
  // StartInit reads the art once it has handed the shaders to the GL.
  const bool opened = s.window.Open(windowOptions, error);
#endif
  // The GL compiles the shaders while the scene is built.
  if (!opened || !s.renderer->StartInit(error)) return false;
  s.windowOpened = true;
  return true;
}

bool GameWindow::Open(const SceneConfig& config, const WindowOptions& options, std::string* error) {
  Impl& s = *impl_;
  if (s.scene != nullptr) {
    if (error != nullptr) *error = "the game is open already";
    return false;
  }
  if (!OpenWindow(options, error)) return false;

  std::string dataDir = engine::DataDirectory::Resolve(options.dataDir);
  if (dataDir.empty()) dataDir = engine::RenderWindow::PrefPath();
  s.storage = std::make_unique<engine::Storage>(dataDir);
  s.config = config;
  s.BuildScene();
  return s.renderer->FinishInit(error);
}

// The game's scene with its sound, services and HUD sizes, drawn by the renderer: at
// opening, and again each time the player starts over.
void GameWindow::Impl::BuildScene() {
  scene = std::make_unique<engine::Scene>(storage.get());
  bind = std::make_unique<engine::Scene::Bind>(*scene);
  // The real sound, added before the game is built so the set-up uses it; its device
  // opens once the first frame is up.
#if defined(__EMSCRIPTEN__)
  auto backend = std::make_unique<engine::WebAudioBackend>();
#else
  auto backend = std::make_unique<engine::SdlMixerBackend>();
#endif
  sound = backend.get();
  scene->AddService<engine::AudioSystem>(std::move(backend));
  scene->screenWidth = window.Width();
  scene->screenHeight = window.Height();
  // A run on fixed steps (a screenshot, a test) keeps its ads on the scene's clock too, so
  // it gives the same picture every time; a player's run uses the wall clock.
  const bool fixed = options.fixedStep || !options.screenshotPath.empty();
  AddRunServices(*scene, options.run, fixed ? RunClock::Virtual : RunClock::Wall);
  // The first frame's files (the fresh game's first save, the first analytics lines)
  // are written in the second.
  scene->filesAfterFrame = 1;
  // What the first frame does not show (the sounds, the other maps' ball meshes) is made
  // in the frames after it, so the window shows the game sooner.
  BuildOptions build;
  build.deferUnseen = true;
  world = BuildGame(*scene, config, build);
  ApplyRunOptions(world, options.run);
  if (world.tweens != nullptr) world.tweens->Seed(options.seed);
  ApplySize();
  DefineBallSprites(static_cast<int>(config.maps.size()));
  renderer->Attach(*scene);
}

// The old scene goes first (its last saves are written), then its files are moved aside.
void GameWindow::Impl::StartOver() {
  bind.reset();
  scene.reset();
  sound = nullptr;
  storage->StartOver();
  BuildScene();
#if !defined(__EMSCRIPTEN__)
  if (sound != nullptr) sound->OpenDevice();
#endif
  if (options.afterStartOver) options.afterStartOver();
}

bool GameWindow::Frame(std::vector<std::uint8_t>* capture) {
  Impl& s = *impl_;
  if (s.scene == nullptr || s.quitDone) return false;
  const engine::WindowEvents events = s.window.PumpEvents(s.world.input);
  if (events.quit) return false;
  if (events.resized) s.ApplySize();
  if (events.pauseChanged) SetPaused(events.pausedNow);
#if !defined(__EMSCRIPTEN__)
  // The sound device opens once the first frame is on screen, so start-up never waits
  // for it (finding none can take a tenth of a second).
  if (s.frames == 1 && s.sound != nullptr) s.sound->OpenDevice();
#endif
  if (s.options.beforeFrame) s.options.beforeFrame(s.world, *s.scene, s.frames);

  double dt = kFixedFrame;
  const auto now = std::chrono::steady_clock::now();
  if (!s.fixedStep) {
    dt = s.frames == 0 ? kFixedFrame : std::chrono::duration<double>(now - s.last).count();
    dt = std::clamp(dt, 0.0, kLongestFrame);
  }
  s.last = now;
  s.scene->Tick(dt);
  if (s.storage->StartOverRequested()) s.StartOver();
  s.elapsed += dt;
  ++s.frames;
  if (capture != nullptr) s.window.ReadPixels(*capture);
  s.window.Swap();
  s.PaceFrame();
  return true;
}

void GameWindow::SetPaused(bool paused) {
  Impl& s = *impl_;
  if (s.scene == nullptr || s.quitDone || s.paused == paused) return;
  s.paused = paused;
  // Leaving the app may be the last chance to write: prefs go to disk now, and the
  // pause callbacks run.
  s.scene->Pause(paused);
  if (paused) {
    s.storage->Writer().Flush();
    if (s.world.analytics != nullptr) s.world.analytics->Flush();
  }
}

engine::Storage* GameWindow::Store() { return impl_->storage.get(); }

void GameWindow::Capture(std::vector<std::uint8_t>& rgba) {
  Impl& s = *impl_;
  if (s.renderer == nullptr) return;
  s.renderer->Draw();
  s.window.ReadPixels(rgba);
}

std::int64_t GameWindow::FrameCount() const { return impl_->frames; }
void GameWindow::SetDrawing(bool drawing) {
  if (impl_->renderer != nullptr) impl_->renderer->SetDrawing(drawing);
}
double GameWindow::Elapsed() const { return impl_->elapsed; }

bool GameWindow::Quit() {
  Impl& s = *impl_;
  if (s.scene == nullptr || s.quitDone) return s.saved;
  s.quitDone = true;
  s.scene->Quit();
  s.saved = CloseStorage(*s.storage);
  return s.saved;
}

GameWorld& GameWindow::World() { return impl_->world; }
engine::SceneRenderer* GameWindow::Renderer() { return impl_->renderer.get(); }
engine::Scene& GameWindow::Scene() { return *impl_->scene; }
int GameWindow::Width() const { return impl_->window.Width(); }
int GameWindow::Height() const { return impl_->window.Height(); }
std::string GameWindow::Describe() const {
  return impl_->window.Description() + ", " + std::to_string(impl_->window.Samples()) + " samples per pixel";
}

int RunWindowed(const SceneConfig& config, const WindowOptions& options) {
  GameWindow game;
  std::string error;
  if (!game.Open(config, options, &error)) {
    std::fprintf(stderr,
                 "pinspiral: cannot open the game window: %s\n"
                 "pinspiral: run with --headless to play without a window\n",
                 error.c_str());
    return kExitNoWindow;
  }
  const bool screenshot = !options.screenshotPath.empty();
  const auto done = [&] {
    return (options.frames > 0 && game.FrameCount() >= options.frames) ||
           (options.seconds > 0.0 && game.Elapsed() >= options.seconds - 1e-9);
  };
  std::vector<std::uint8_t> pixels;
  bool captured = false;
  while (!done()) {
    // The frame that will be the last is read back before it is swapped away.
    const bool last = screenshot && ((options.frames > 0 && game.FrameCount() + 1 >= options.frames) ||
                                     (options.seconds > 0.0 && game.Elapsed() + kFixedFrame >= options.seconds - 1e-9));
    if (!game.Frame(last ? &pixels : nullptr)) break;
    captured = last;
  }
  int code = 0;
  if (screenshot) {
    // Closed early (or asked for no frames): the picture is the scene as it stands.
    if (!captured) game.Capture(pixels);
    if (!engine::WritePng(options.screenshotPath, game.Width(), game.Height(), pixels, &error)) {
      std::fprintf(stderr, "pinspiral: screenshot: %s\n", error.c_str());
      code = 1;
    }
  }
  if (!game.Quit() && code == 0) code = kExitNotSaved;
  return code;
}

#else  // PINSPIRAL_HAS_WINDOW

struct GameWindow::Impl {
  GameWorld world;
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}
GameWindow::~GameWindow() = default;

bool GameWindow::OpenWindow(const WindowOptions&, std::string* error) {
  if (error != nullptr) *error = "this build has no window (SDL2, SDL2_mixer or the GL headers were not found)";
  return false;
}
bool GameWindow::Open(const SceneConfig&, const WindowOptions& options, std::string* error) {
  return OpenWindow(options, error);
}
bool GameWindow::Frame(std::vector<std::uint8_t>*) { return false; }
void GameWindow::Capture(std::vector<std::uint8_t>&) {}
std::int64_t GameWindow::FrameCount() const { return 0; }
void GameWindow::SetDrawing(bool) {}
double GameWindow::Elapsed() const { return 0.0; }
bool GameWindow::Quit() { return true; }
void GameWindow::SetPaused(bool) {}
engine::Storage* GameWindow::Store() { return nullptr; }
GameWorld& GameWindow::World() { return impl_->world; }
engine::SceneRenderer* GameWindow::Renderer() { return nullptr; }
engine::Scene& GameWindow::Scene() { engine::AssertFailed("window", "a game window that never opened has no scene", __FILE__, __LINE__); }
int GameWindow::Width() const { return 0; }
int GameWindow::Height() const { return 0; }
std::string GameWindow::Describe() const { return "no window"; }

int RunWindowed(const SceneConfig& config, const WindowOptions& options) {
  GameWindow game;
  std::string error;
  game.Open(config, options, &error);
  std::fprintf(stderr,
               "pinspiral: cannot open the game window: %s\n"
               "pinspiral: run with --headless to play without a window\n",
               error.c_str());
  return kExitNoWindow;
}

#endif  // PINSPIRAL_HAS_WINDOW
