#pragma once
// The game's window: an SDL2 window with an OpenGL context (desktop 3.3 core, else
// OpenGL ES 3.0), its event pump and its screenshots. Touches and the left mouse button
// reach the scene's Input as fingers in drawable pixels with the origin at the lower left,
// the way the game reads them.
//
// The browser build has its own implementation (RenderWindowWeb.cpp): the page's canvas
// with a WebGL 2 context, its touch, mouse and resize events through emscripten/html5.h.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/GlApi.h"

struct SDL_Window;

namespace engine {

class Input;

struct RenderWindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Pin Spiral";
  bool resizable = true;
  // Wait for the display's refresh at each swap (off for screenshots and benchmarks).
  bool vsync = true;
  // Samples per pixel for smooth edges; 0 or 1 for none; kAutoSamples for 4 on a GPU and
  // none on a software rasteriser, where each sample costs as much as a pixel. Falls back
  // to none if refused.
  static constexpr int kAutoSamples = -1;
  int multisample = kAutoSamples;
  bool hidden = false;
};

// What the pump saw since the last pump.
struct WindowEvents {
  bool quit = false;          // the window was closed, Escape was pressed, or the OS ends the app
  bool resized = false;       // the drawable size changed
  bool pauseChanged = false;  // focus or visibility changed; pausedNow says which way
  bool pausedNow = false;
};

class RenderWindow {
 public:
  RenderWindow() = default;
  RenderWindow(const RenderWindow&) = delete;
  RenderWindow& operator=(const RenderWindow&) = delete;
  ~RenderWindow();

  // Opens the window and its context. False, with a sentence in *error, when there is no
  // display or no OpenGL 3.3 / ES 3.0.
  bool Open(const RenderWindowOptions& options, std::string* error);
  bool IsOpen() const { return open_; }

  const GlApi& Gl() const { return gl_; }
  // Drawable size in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Samples per pixel the window got (0 without multisampling).
  int Samples() const;
  // Whether the GL draws on the CPU (where every shaded pixel costs, and copying memory
  // is cheap by comparison). A browser does not say, so there it is false.
  bool IsSoftware() const;
  // "OpenGL 4.5 (Core Profile) Mesa ..." or "OpenGL ES 3.2 ...", for logs.
  std::string Description() const;

  // The platform's per-user folder for the game's files (SDL's preference path), or
  // empty when the platform has none.
  static std::string PrefPath();

  // Drains the window's events; touches and the mouse are fed to input (when not null).
  WindowEvents PumpEvents(Input* input);
  void Swap();

  // The back buffer as rows of RGBA from the top, read after drawing and before Swap.
  void ReadPixels(std::vector<std::uint8_t>& rgba) const;
  // Writes the back buffer as a PNG; false (with the reason) when the file cannot be written.
  bool SaveScreenshot(const std::string& path, std::string* error) const;

 private:
  bool CreateContext(const RenderWindowOptions& options, bool es, std::string* error);
  void DestroyContext();
  void RefreshSize();
  glm::vec2 MouseToPixels(int x, int y) const;
  int FingerSlot(std::int64_t sdlFinger, bool assign);

#if defined(__EMSCRIPTEN__)
 public:
  // What the page's callbacks saw, handed to Input at the next pump.
  struct PageEvent {
    enum class Kind : std::uint8_t { Down, Move, Up, Pointer, Resize } kind = Kind::Move;
    int finger = 0;  // the game's finger id (0 the mouse)
    glm::vec2 at{0.0f};
  };
  void QueuePageEvent(const PageEvent& event) { pageEvents_.push_back(event); }
  // A page position (CSS pixels from the canvas's top left) in drawable pixels.
  glm::vec2 PageToPixels(double x, double y) const;
  int TouchSlot(long identifier, bool assign) { return FingerSlot(identifier, assign); }
  void ReleaseTouchSlot(int slot) { fingerUsed_[static_cast<std::size_t>(slot)] = false; }

 private:
  bool FitCanvas();
  std::vector<PageEvent> pageEvents_;
  std::intptr_t webgl_ = 0;
  double cssWidth_ = 1.0;
  double cssHeight_ = 1.0;
#endif
  SDL_Window* window_ = nullptr;
  bool open_ = false;
  void* context_ = nullptr;
  GlApi gl_;
  int width_ = 0;
  int height_ = 0;
  bool videoStarted_ = false;
  bool mouseDown_ = false;
  bool paused_ = false;
  // Touch fingers by SDL id; a finger's game id is its slot + 1, because id 0 is the mouse.
  static constexpr std::size_t kFingerSlots = 10;
  std::array<std::int64_t, kFingerSlots> fingers_{};
  std::array<bool, kFingerSlots> fingerUsed_{};
};

}  // namespace engine
