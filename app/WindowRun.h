#pragma once
// The game in a window: the real scene on the real clock, drawn every frame, with touch,
// mouse and sound. With a screenshot to take, every frame is a fixed 1/60 s instead, so
// the same command line gives the same picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/RunSetup.h"
#include "game/GameSetup.h"
#include "game/SceneConfig.h"

namespace engine {
class Scene;
class SceneRenderer;
class Storage;
}

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string screenshotPath;  // PNG of the last frame; also fixes every frame to 1/60 s
  std::int64_t frames = 0;     // frames to run; 0 = until the player quits
  double seconds = 0;          // seconds to run (of game time when fixed); 0 = until quit
  std::string dataDir;         // empty: $PINSPIRAL_DATA_DIR, the XDG folder, else SDL's
  // Runs before each frame's tick, frames counted from 0: a place for autoplay or taps.
  std::function<void(GameWorld&, engine::Scene&, std::int64_t frame)> beforeFrame;
  // Runs after the player started over and a fresh scene was built: whatever held on to
  // the old scene lets go of it here.
  std::function<void()> afterStartOver;
  // Every frame 1/60 s of game time, as in a screenshot run (tests and benchmarks).
  bool fixedStep = false;
  // Draw the window without showing it (tests and benchmarks).
  bool hidden = false;
  // Wait for the display's refresh (off for screenshots and benchmarks).
  bool vsync = true;
  // Samples per pixel for smooth edges; negative: 4 on a GPU, none on software GL.
  int multisample = -1;
  // The HUD's art as baked at build time (the browser's page); empty: made at start.
  std::span<const std::uint8_t> bakedArt;
  // The command line's ads, calendar day, network and cheat; the seed of the shakes.
  RunOptions run;
  std::uint64_t seed = 1;
};

// Exit code when no window can be opened (no display): the caller suggests --headless.
inline constexpr int kExitNoWindow = 2;

// The canvas units of the HUD: the pixels of the upright phone screen it was laid out on.
inline constexpr float kReferenceWidth = 540.0f;
inline constexpr float kReferenceHeight = 960.0f;

// The game built in an open window, run one frame at a time (RunWindowed's loop, and the
// window tests).
class GameWindow {
 public:
  GameWindow();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Opens the window and builds the game in it. False, with the reason, when there is no
  // display or no usable OpenGL (or the build has no window at all).
  bool Open(const SceneConfig& config, const WindowOptions& options, std::string* error);
  // The first half of Open, which it does itself when it has not been done: the window,
  // the HUD's art and the shaders handed to the GL. A caller that still has the scene to
  // read calls this first (with the options it then opens with), so the GL compiles the
  // shaders meanwhile.
  bool OpenWindow(const WindowOptions& options, std::string* error);

  // One frame: the window's events, the hook, a tick of the scene (which draws it) and the
  // swap. With capture, the frame's pixels (rows from the top, RGBA) are read before the
  // swap. False once the player has closed the window; nothing is ticked then.
  bool Frame(std::vector<std::uint8_t>* capture = nullptr);
  // Draws the scene again as it stands and reads it back, without ticking.
  void Capture(std::vector<std::uint8_t>& rgba);
  std::int64_t FrameCount() const;
  // Game seconds run so far (fixed steps) or real seconds since the first frame.
  double Elapsed() const;

  // While off, ticks of the scene draw nothing (a run fast-forwarded without being shown).
  void SetDrawing(bool drawing);

  // Quit callbacks, then the stores are flushed and closed; the window stays open until
  // destruction. False when some progress could not be written (stderr says which).
  bool Quit();
  // The app left (paused) or came back: the pause callbacks run, and on leaving every
  // file waiting is written at once (a phone or a browser may end the app unasked).
  void SetPaused(bool paused);
  // The run's files (null before Open).
  engine::Storage* Store();

  GameWorld& World();
  engine::Scene& Scene();
  // The window's renderer (null before Open, and in a build without a window).
  engine::SceneRenderer* Renderer();
  int Width() const;
  int Height() const;
  // The OpenGL version, renderer and samples per pixel, for logs.
  std::string Describe() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the game until the player quits or the frames/seconds run out, then writes the
// screenshot if one was asked for. Returns 0, or kExitNoWindow (with a message on stderr
// suggesting --headless) when no window can be opened, 1 when the screenshot fails, or
// kExitNotSaved when progress could not be written by the end.
int RunWindowed(const SceneConfig& config, const WindowOptions& options);
