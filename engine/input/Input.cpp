#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Input* Input::Current() {
  const Scene* scene = Scene::Current();
  return scene != nullptr ? Of(*scene) : nullptr;
}

void Input::PressFinger(int fingerId, glm::vec2 position) {
  pending_.push_back(Event{EventKind::Press, fingerId, position});
}
void Input::MoveFinger(int fingerId, glm::vec2 position) {
  pending_.push_back(Event{EventKind::Move, fingerId, position});
}
void Input::ReleaseFinger(int fingerId, glm::vec2 position) {
  pending_.push_back(Event{EventKind::Release, fingerId, position});
}
void Input::SetPointer(glm::vec2 position) { pending_.push_back(Event{EventKind::Pointer, -1, position}); }

void Input::CancelTouches() {
  for (Finger& finger : fingers_)
    if (!finger.ended) finger.canceled = true;
  for (Touch& touch : touches_)
    if (touch.phase != TouchPhase::Ended) touch.phase = TouchPhase::Canceled;
}

Input::Finger* Input::FindFinger(int fingerId) {
  for (Finger& finger : fingers_)
    if (finger.fingerId == fingerId) return &finger;
  return nullptr;
}

bool Input::ApplyEvent(const Event& event) {
  if (event.kind == EventKind::Pointer) {
    pointer_ = event.position;
    return true;
  }
  Finger* finger = FindFinger(event.fingerId);
  switch (event.kind) {
    case EventKind::Press:
      if (finger == nullptr) {
        fingers_.push_back(Finger{event.fingerId, event.position, event.position, true, false});
        return true;
      }
      // Pressed again after this frame's release (or after it was taken away): a new
      // touch, once the old one is gone.
      if (finger->ended || finger->canceled) return false;
      // A second press of a finger that is down only moves it.
      finger->position = event.position;
      return true;
    case EventKind::Move:
      // Moves of a finger that is not down are strays and dropped.
      if (finger != nullptr && !finger->ended && !finger->canceled) finger->position = event.position;
      return true;
    case EventKind::Release:
      if (finger == nullptr || finger->ended || finger->canceled) return true;
      // A finger released before its Began frame is over ends in the next frame.
      if (finger->began) return false;
      finger->position = event.position;
      finger->ended = true;
      return true;
    case EventKind::Pointer:
      break;
  }
  return true;
}

void Input::BeginFrame() {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.ended; }),
                 fingers_.end());
  for (Finger& finger : fingers_) {
    finger.lastFramePosition = finger.position;
    finger.began = false;
  }

  // Events that belong to a later frame stay queued in order; once one event of a finger
  // waits, every later event of that finger waits behind it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Event event = pending_[i];
    bool wait = false;
    if (event.kind != EventKind::Pointer)
      for (std::size_t k = 0; k < kept && !wait; ++k)
        wait = pending_[k].fingerId == event.fingerId && pending_[k].kind != EventKind::Pointer;
    if (wait || !ApplyEvent(event)) pending_[kept++] = event;
  }
  pending_.resize(kept);

  touches_.clear();
  for (Finger& finger : fingers_) {
    Touch touch;
    touch.fingerId = finger.fingerId;
    touch.position = finger.position;
    if (finger.canceled) {
      touch.phase = TouchPhase::Canceled;
    } else if (finger.began) {
      touch.phase = TouchPhase::Began;
      finger.downOverUi = hitTester_ != nullptr && hitTester_->IsOverInteractable(finger.position);
    } else {
      touch.deltaPosition = finger.position - finger.lastFramePosition;
      if (finger.ended)
        touch.phase = TouchPhase::Ended;
      else
        touch.phase = finger.position != finger.lastFramePosition ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    touches_.push_back(touch);
    if (finger.canceled) finger.ended = true;
  }
}

bool Input::IsPointerOverUI(int fingerId) const {
  if (hitTester_ == nullptr) return false;
  if (fingerId == -1) return hitTester_->IsOverInteractable(pointer_);
  // A finger in its Ended frame still counts, so a tap's release can be checked too.
  for (const Touch& touch : touches_)
    if (touch.fingerId == fingerId) return hitTester_->IsOverInteractable(touch.position);
  return false;
}

void Input::RecheckPressesOverUI() {
  if (hitTester_ == nullptr) return;
  for (Finger& finger : fingers_)
    if (finger.began && !finger.canceled && !finger.downOverUi)
      finger.downOverUi = hitTester_->IsOverInteractable(finger.position);
}

bool Input::WentDownOverUI(int fingerId) const {
  for (const Finger& finger : fingers_)
    if (finger.fingerId == fingerId) return finger.downOverUi;
  return false;
}

}  // namespace engine
