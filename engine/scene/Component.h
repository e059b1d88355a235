#pragma once
// Base of every behaviour that lives on a scene object. The scene calls the
// callbacks below only while the object is active in the hierarchy; a component
// overrides the ones it needs and the scene lists it only for those.
#include <cstdint>

#include "engine/scene/Task.h"

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  bool IsActive() const;

  // Lower runs first in every callback list; ties keep creation order. Set it before
  // the scene starts (the game controller runs before the HUD).
  int executionOrder = 0;

  // Leaves the component out of the scene's passes of the callbacks in mask (of
  // ComponentCallback) until resumed, for a component whose callback has nothing to do
  // for a while: a pass then goes by it without reading it. Either may be called at any
  // time, from the constructor on.
  void PauseCallbacks(unsigned mask);
  void ResumeCallbacks(unsigned mask);

  // Runs the task's first step now; later steps follow its waits. Deactivating the
  // object stops the task for good.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  // Called once when the component is created (after its builder has configured it).
  virtual void Awake() {}
  // Called once before the component's first frame, in execution order.
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Called when the scene is torn down.
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // The physics step found this object's collider newly touching other, where one of
  // the two is a trigger. Runs on every component of both objects.
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // Kept by the widget hit test: which of its widget types this component is (0 until
  // first asked). A component's type never changes, so it is found once, not on every
  // touch.
  mutable std::uint8_t widgetRole = 0;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  std::uint64_t creationId_ = 0;
  // Where the component stands in the scene's Update, FixedUpdate and LateUpdate lists
  // (kNotListed where it is not in one).
  static constexpr std::uint32_t kNotListed = 0xFFFFFFFFu;
  std::uint32_t listSlots_[3] = {kNotListed, kNotListed, kNotListed};
  // The callbacks left out by PauseCallbacks.
  unsigned pausedCallbacks_ = 0;
  bool awoken_ = false;
  bool started_ = false;
};

}  // namespace engine
