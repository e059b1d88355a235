// The game's window in the browser: the page's canvas (#canvas) with a WebGL 2 context.
// The canvas fills the page; its drawing buffer follows its size on the screen in device
// pixels (at most two per CSS pixel, which a phone's GPU can fill). Touches (several
// fingers) and the left mouse button reach Input as in the SDL window; touches never
// scroll or zoom the page, because their callbacks take the events.
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/RenderWindow.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMostPixelsPerPoint = 2.0;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* data) {
  auto& window = *static_cast<RenderWindow*>(data);
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    const bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    const int slot = window.TouchSlot(touch.identifier, down);
    if (slot < 0) continue;
    RenderWindow::PageEvent page;
    page.finger = slot + 1;
    page.at = window.PageToPixels(static_cast<double>(touch.targetX), static_cast<double>(touch.targetY));
    if (down)
      page.kind = RenderWindow::PageEvent::Kind::Down;
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      page.kind = RenderWindow::PageEvent::Kind::Move;
    else
      page.kind = RenderWindow::PageEvent::Kind::Up;
    window.QueuePageEvent(page);
    if (page.kind == RenderWindow::PageEvent::Kind::Up) window.ReleaseTouchSlot(slot);
  }
  return EM_TRUE;  // no scrolling, zooming or copied mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
  auto& window = *static_cast<RenderWindow*>(data);
  RenderWindow::PageEvent page;
  page.finger = 0;
  page.at = window.PageToPixels(static_cast<double>(event->targetX), static_cast<double>(event->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    page.kind = RenderWindow::PageEvent::Kind::Pointer;
  } else {
    if (event->button != 0) return EM_FALSE;
    page.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? RenderWindow::PageEvent::Kind::Down
                                                   : RenderWindow::PageEvent::Kind::Up;
  }
  window.QueuePageEvent(page);
  return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
  RenderWindow::PageEvent page;
  page.kind = RenderWindow::PageEvent::Kind::Resize;
  static_cast<RenderWindow*>(data)->QueuePageEvent(page);
  return EM_FALSE;
}

}  // namespace

RenderWindow::~RenderWindow() { DestroyContext(); }

void RenderWindow::DestroyContext() {
  if (webgl_ != 0) {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(webgl_));
  }
  webgl_ = 0;
  open_ = false;
}

bool RenderWindow::FitCanvas() {
  double cssW = 0.0;
  double cssH = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  cssWidth_ = std::max(cssW, 1.0);
  cssHeight_ = std::max(cssH, 1.0);
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMostPixelsPerPoint);
  const int w = std::max(static_cast<int>(std::lround(cssWidth_ * ratio)), 1);
  const int h = std::max(static_cast<int>(std::lround(cssHeight_ * ratio)), 1);
  if (w == width_ && h == height_) return false;
  // Setting the size clears the drawing buffer even when it stays the same (the page
  // sized the canvas before the game started).
  int canvasW = 0;
  int canvasH = 0;
  emscripten_get_canvas_element_size(kCanvas, &canvasW, &canvasH);
  if (canvasW != w || canvasH != h) emscripten_set_canvas_element_size(kCanvas, w, h);
  width_ = w;
  height_ = h;
  return true;
}

bool RenderWindow::Open(const RenderWindowOptions& options, std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  FitCanvas();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  // Smooth edges only when asked for by number: a phone's GPU (or a software one)
  // spends each sample like a pixel.
  attributes.antialias = options.multisample > 1 ? EM_TRUE : EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  // The renderer needs nothing beyond WebGL 2 itself; turning on every extension the
  // browser offers (Emscripten's default) costs a round trip each at start.
  attributes.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    *error = "this browser gives the page no WebGL 2";
    return false;
  }
  webgl_ = static_cast<std::intptr_t>(context);
  emscripten_webgl_make_context_current(context);
  std::string missing;
  if (!gl_.Load(true, &missing)) {
    *error = "the WebGL 2 context lacks " + missing;
    DestroyContext();
    return false;
  }
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
  // Moves and releases anywhere on the page, so a drag that leaves the canvas ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
  pageEvents_.reserve(64);
  open_ = true;
  return true;
}

glm::vec2 RenderWindow::PageToPixels(double x, double y) const {
  const double sx = static_cast<double>(width_) / cssWidth_;
  const double sy = static_cast<double>(height_) / cssHeight_;
  return {static_cast<float>(x * sx), static_cast<float>(static_cast<double>(height_) - y * sy)};
}

bool RenderWindow::IsSoftware() const { return false; }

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
  return std::string(version != nullptr ? version : "?") + " on " + (renderer != nullptr ? renderer : "?");
}

std::string RenderWindow::PrefPath() { return "/data"; }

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
  if (!open_) return events;
  for (const PageEvent& page : pageEvents_) {
    // A resize is read from the page below.
    if (page.kind == PageEvent::Kind::Resize || input == nullptr) continue;
    switch (page.kind) {
      case PageEvent::Kind::Pointer:
        input->SetPointer(page.at);
        if (mouseDown_) input->MoveFinger(0, page.at);
        break;
      case PageEvent::Kind::Down:
        if (page.finger == 0) {
          input->SetPointer(page.at);
          if (mouseDown_) break;
          mouseDown_ = true;
        }
        input->PressFinger(page.finger, page.at);
        break;
      case PageEvent::Kind::Move:
        input->MoveFinger(page.finger, page.at);
        break;
      case PageEvent::Kind::Up:
        if (page.finger == 0) {
          input->SetPointer(page.at);
          if (!mouseDown_) break;
          mouseDown_ = false;
        }
        input->ReleaseFinger(page.finger, page.at);
        break;
      case PageEvent::Kind::Resize:
        break;
    }
  }
  pageEvents_.clear();
  // The page's layout may change without a resize event (a phone's bars), so the size
  // is checked every frame; it costs one style read.
  if (FitCanvas()) events.resized = true;
  return events;
}

void RenderWindow::Swap() {
  // The browser shows the frame when the main loop's callback returns.
}

}  // namespace engine
