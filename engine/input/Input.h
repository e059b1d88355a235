#pragma once
// Touches and the pointer of the current frame. The scene service Input fixes this
// frame's touches at the frame's input slot (BeginFrame) from the events fed to it since
// the last frame: by the window's event pump, by a TouchScript in headless runs, or by a
// test. Positions are screen pixels with the origin at the lower left.
//
// Phases: a finger is Began in the frame its press arrives (one frame only), then Moved
// in frames where it moved and Stationary otherwise, and Ended in the frame its release
// arrives, after which it is gone. A press and release that arrive before the same
// frame still give one Began frame and then one Ended frame. A finger whose touch the
// platform took away (CancelTouches) is Canceled instead, and its later moves and its
// release are dropped.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/Scene.h"

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// Answers whether a screen point lies over an interactable UI element (the widgets
// implement it; the input only asks).
class UiHitTester {
 public:
  virtual ~UiHitTester() = default;
  virtual bool IsOverInteractable(glm::vec2 screenPosition) const = 0;
};

class Input : public SceneSystem {
 public:
  static Input* Of(const Scene& scene) { return scene.GetService<Input>(); }
  // The input of the scene bound to this thread (null without one).
  static Input* Current();

  void BeginFrame() override;

  // Feeding, queued for the next frame.
  void PressFinger(int fingerId, glm::vec2 position);
  void MoveFinger(int fingerId, glm::vec2 position);
  void ReleaseFinger(int fingerId, glm::vec2 position);
  void SetPointer(glm::vec2 position);
  // The platform takes every finger that is down away from the game, as a phone does when
  // a full-screen view (an ad) covers it: this frame's touches of those fingers turn
  // Canceled at once, for whoever reads them later in the frame, and once more in the
  // next frame, for the readers that come first; then the fingers are gone. A finger
  // pressed again starts a new touch.
  void CancelTouches();

  // This frame.
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
  const std::vector<Touch>& Touches() const { return touches_; }
  glm::vec2 PointerPosition() const { return pointer_; }

  // Whether the finger's current position (or the pointer's, for fingerId -1) lies over
  // an interactable UI element; false when the finger is not down or no tester is set.
  bool IsPointerOverUI(int fingerId = -1) const;
  // Whether the finger went down over an interactable UI element: asked of the UI as it
  // stood when the press arrived, before any widget acted on it (a press that closes a
  // panel still went down on the panel), or as the widgets left it in the press's frame
  // (see RecheckPressesOverUI). False for a finger that is not down.
  bool WentDownOverUI(int fingerId) const;
  // Asked again once the widgets have acted on this frame's touches: a press that arrived
  // with the release that opened a panel under it went down on that panel too.
  void RecheckPressesOverUI();
  void SetUiHitTester(const UiHitTester* tester) { hitTester_ = tester; }

 private:
  enum class EventKind : std::uint8_t { Press, Move, Release, Pointer };
  struct Event {
    EventKind kind = EventKind::Press;
    int fingerId = 0;
    glm::vec2 position{0.0f};
  };
  struct Finger {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 lastFramePosition{0.0f};
    // Pressed this frame / released this frame (gone at the next one).
    bool began = false;
    bool ended = false;
    // Taken away: Canceled in the next frame, then gone.
    bool canceled = false;
    bool downOverUi = false;
  };

  Finger* FindFinger(int fingerId);
  // Applies one event to this frame, or answers false when it belongs to a later frame.
  bool ApplyEvent(const Event& event);

  std::vector<Event> pending_;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  glm::vec2 pointer_{0.0f};
  const UiHitTester* hitTester_ = nullptr;
};

}  // namespace engine
