#include "engine/render/RenderWindow.h"

#include <algorithm>
#include <cstdio>

#include <SDL.h>

#include "engine/input/Input.h"

namespace engine {
namespace {

constexpr int kGpuSamples = 4;

}  // namespace

RenderWindow::~RenderWindow() {
  DestroyContext();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void RenderWindow::DestroyContext() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  open_ = false;
}

bool RenderWindow::IsSoftware() const {
  const auto* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
  if (renderer == nullptr) return false;
  const std::string name(renderer);
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "Basic Render"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

bool RenderWindow::CreateContext(const RenderWindowOptions& options, bool es, std::string* error) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  // A display that refuses multisampling still gets a window, with plain edges.
  const int tries[2] = {options.multisample > 1 ? options.multisample : 0, 0};
  for (int t = 0; t < 2; ++t) {
    const int samples = tries[t];
    if (t == 1 && tries[0] == 0) break;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (window_ == nullptr) continue;
    context_ = SDL_GL_CreateContext(window_);
    if (context_ != nullptr) break;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (context_ == nullptr) {
    *error = std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  std::string missing;
  if (!gl_.Load(es, &missing)) {
    *error = "the OpenGL context lacks " + missing;
    DestroyContext();
    return false;
  }
  return true;
}

bool RenderWindow::Open(const RenderWindowOptions& options, std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  if (!videoStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("no display to open a window on (") + SDL_GetError() + ")";
      return false;
    }
    // Without a display SDL falls back to drawing off screen, where nobody would see the
    // game running; that counts as no display unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      *error = "no display to open a window on (SDL found only its " + name + " driver)";
      return false;
    }
    videoStarted_ = true;
  }
  // The mouse is finger 0 already; SDL's mouse copies of touches would press it twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#if defined(__ANDROID__)
  const bool order[] = {true, false};
#else
  const bool order[] = {false, true};
#endif
  // Left to the renderer, the first window is a hidden plain one that shows what kind
  // of GL this is; a GPU then gets a multisampled one.
  const bool automatic = options.multisample < 0;
  RenderWindowOptions attempt = options;
  if (automatic) {
    attempt.multisample = 0;
    attempt.hidden = true;
  }
  std::string firstError;
  bool es = false;
  for (const bool tryEs : order) {
    std::string why;
    es = tryEs;
    if (CreateContext(attempt, tryEs, &why)) break;
    if (firstError.empty()) firstError = why;
  }
  if (window_ == nullptr) {
    *error = firstError;
    return false;
  }
  if (automatic) {
    if (IsSoftware()) {
      if (!options.hidden) SDL_ShowWindow(window_);
    } else {
      DestroyContext();
      attempt = options;
      attempt.multisample = kGpuSamples;
      if (!CreateContext(attempt, es, error)) return false;
    }
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  RefreshSize();
  open_ = true;
  return true;
}

int RenderWindow::Samples() const {
  if (gl_.GetIntegerv == nullptr) return 0;
  GLint samples = 0;
  gl_.GetIntegerv(GL_SAMPLES, &samples);
  return samples;
}

std::string RenderWindow::Description() const {
  if (gl_.GetString == nullptr) return {};
  const auto* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
  return std::string(gl_.es ? "" : "OpenGL ") + (version != nullptr ? version : "?") + " on " +
         (renderer != nullptr ? renderer : "?");
}

std::string RenderWindow::PrefPath() {
  char* path = SDL_GetPrefPath("", "pinspiral");
  if (path == nullptr) return {};
  std::string out(path);
  SDL_free(path);
  return out;
}

void RenderWindow::RefreshSize() {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
}

glm::vec2 RenderWindow::MouseToPixels(int x, int y) const {
  // Mouse events come in window points, which differ from drawable pixels on dense screens.
  int pointsW = 1;
  int pointsH = 1;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(pointsW, 1));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(pointsH, 1));
  return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(height_) - (static_cast<float>(y) + 0.5f) * sy};
}

int RenderWindow::FingerSlot(std::int64_t sdlFinger, bool assign) {
  for (std::size_t i = 0; i < kFingerSlots; ++i)
    if (fingerUsed_[i] && fingers_[i] == sdlFinger) return static_cast<int>(i);
  if (!assign) return -1;
  for (std::size_t i = 0; i < kFingerSlots; ++i)
    if (!fingerUsed_[i]) {
      fingerUsed_[i] = true;
      fingers_[i] = sdlFinger;
      return static_cast<int>(i);
    }
  return -1;
}

WindowEvents RenderWindow::PumpEvents(Input* input) {
  WindowEvents events;
  if (window_ == nullptr) return events;
  // Many motion events arrive between two frames; only the last one matters, so it is
  // held back and handed over before anything that must come after it.
  bool motionHeld = false;
  glm::vec2 motionAt{0.0f};
  const auto flushMotion = [&] {
    if (!motionHeld || input == nullptr) return;
    input->SetPointer(motionAt);
    if (mouseDown_) input->MoveFinger(0, motionAt);
    motionHeld = false;
  };
  const auto setPaused = [&](bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    events.pauseChanged = !events.pauseChanged;
    events.pausedNow = paused;
  };
  const auto fingerPixels = [this](float x, float y) {
    return glm::vec2(x * static_cast<float>(width_), (1.0f - y) * static_cast<float>(height_));
  };

  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        events.quit = true;
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) events.quit = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        setPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setPaused(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            events.quit = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            setPaused(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            setPaused(false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: {
            const int oldW = width_;
            const int oldH = height_;
            RefreshSize();
            if (oldW != width_ || oldH != height_) events.resized = true;
            break;
          }
          default:
            break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        motionHeld = true;
        motionAt = MouseToPixels(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        flushMotion();
        const glm::vec2 at = MouseToPixels(e.button.x, e.button.y);
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (input != nullptr) {
          input->SetPointer(at);
          if (down && !mouseDown_) input->PressFinger(0, at);
          if (!down && mouseDown_) input->ReleaseFinger(0, at);
        }
        mouseDown_ = down;
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        flushMotion();
        const bool down = e.type == SDL_FINGERDOWN;
        const int slot = FingerSlot(e.tfinger.fingerId, down);
        if (slot < 0) break;
        const glm::vec2 at = fingerPixels(e.tfinger.x, e.tfinger.y);
        if (input != nullptr) {
          if (down) input->PressFinger(slot + 1, at);
          if (e.type == SDL_FINGERMOTION) input->MoveFinger(slot + 1, at);
          if (e.type == SDL_FINGERUP) input->ReleaseFinger(slot + 1, at);
        }
        if (e.type == SDL_FINGERUP) fingerUsed_[static_cast<std::size_t>(slot)] = false;
        break;
      }
      default:
        break;
    }
  }
  flushMotion();
  return events;
}

void RenderWindow::Swap() {
  if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

}  // namespace engine
