#pragma once
// Tweens: values moved over time toward a target, advanced once per frame after the
// frame tasks (the frame's tween slot), on scaled time unless a tween asks for unscaled.
// A tween belongs to the system, not to whoever started it, so it outlives the frame
// task that started it; it keeps running on an inactive object. It is a scene service
// (Scene::AddService); Of(scene) finds it.
//
// Starting a tween reads the current value as its start. A finished tween sets its
// exact end value, then runs its completion callback. Records are reused, so starting
// and finishing tweens in steady play allocates nothing (callbacks should capture at
// most two pointers to stay within std::function's inline storage).
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Scene.h"
#include "engine/tween/Ease.h"

namespace engine {

class Transform;
class TweenSystem;

// Names one started tween; a handle kept after the tween ended refers to nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit operator bool() const { return system_ != nullptr; }

  // Settings, chainable; they apply to a tween still running and do nothing otherwise.
  TweenHandle& SetEase(Ease ease);
  TweenHandle& OnComplete(std::function<void()> callback);
  // Real frame time instead of scaled time.
  TweenHandle& SetUnscaled(bool unscaled = true);
  // Position tweens only: round the value to whole units each frame.
  TweenHandle& SetSnapping(bool snapping = true);

  bool IsActive() const;
  // Stops the tween where it is; with complete, jumps to the end and runs the callback.
  void Kill(bool complete = false);

 private:
  friend class TweenSystem;
  TweenHandle(TweenSystem* system, std::uint32_t slot, std::uint32_t generation)
      : system_(system), slot_(slot), generation_(generation) {}

  TweenSystem* system_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

class TweenSystem : public SceneSystem {
 public:
  TweenSystem() = default;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  static TweenSystem* Of(const Scene& scene) { return scene.GetService<TweenSystem>(); }

  void AfterTasks() override;
  // Advances every tween by the given scaled and real frame times (AfterTasks does this
  // with the scene's frame times).
  void Advance(float scaledDt, float unscaledDt);

  // World position.
  TweenHandle MoveTo(Transform& target, glm::vec3 to, float duration);
  // World height (y) only.
  TweenHandle MoveYTo(Transform& target, float toY, float duration);
  TweenHandle LocalMoveTo(Transform& target, glm::vec3 to, float duration);
  TweenHandle ScaleTo(Transform& target, glm::vec3 to, float duration);
  // Any float that outlives the tween (a label's alpha, a panel's offset).
  TweenHandle FloatTo(float* value, float to, float duration);
  // Shakes the local scale about its value at the start by up to punch, vibrato
  // swings per second, each smaller by elasticity; back at the start value at the end.
  TweenHandle PunchScale(Transform& target, glm::vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
  // Jitters the world position about its value at the start by up to strength, vibrato
  // moves per second within randomness degrees of the opposite direction, fading to
  // nothing when fadeOut is set; back at the start value at the end. The random moves
  // come from the system's own seeded generator, so a run repeats exactly.
  TweenHandle ShakePosition(Transform& target, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

  // Stops every tween of target (a Transform* or a float*) without completing them.
  void KillTarget(const void* target);
  std::size_t ActiveCount() const { return active_; }
  // Records made so far, running or free for reuse; steady play keeps it flat.
  std::size_t RecordCount() const { return records_.size(); }
  void Seed(std::uint64_t seed) { random_ = seed == 0 ? 1 : seed; }

 private:
  friend class TweenHandle;

  enum class Kind : std::uint8_t { Move, MoveY, LocalMove, Scale, Float, PunchScale, ShakePosition };

  struct Record {
    Kind kind = Kind::Move;
    bool live = false;
    bool unscaled = false;
    bool snapping = false;
    bool fadeOut = true;
    Ease ease = kDefaultEase;
    std::uint32_t generation = 1;
    Transform* transform = nullptr;
    float* value = nullptr;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float duration = 0.0f;
    float elapsed = 0.0f;
    int vibrato = 10;
    float elasticity = 1.0f;
    float randomness = 90.0f;
    float strength = 1.0f;
    // Shake state: the current and next offset and when the next one is due.
    glm::vec3 shakeFrom{0.0f};
    glm::vec3 shakeTo{0.0f};
    int shakeIndex = -1;
    // The pass that started the tween: a tween started by a callback waits for the
    // next frame instead of advancing in the pass that made it.
    std::uint32_t startedPass = 0;
    std::function<void()> onComplete;
  };

  TweenHandle Begin(Kind kind, Transform* transform, float* value, glm::vec3 from, glm::vec3 to, float duration);
  Record* Find(std::uint32_t slot, std::uint32_t generation);
  const Record* Find(std::uint32_t slot, std::uint32_t generation) const;
  void Apply(Record& record, float progress);
  void Finish(std::uint32_t slot, bool complete);
  float NextRandom();
  glm::vec3 RandomDirection();
  glm::vec3 NextShakeOffset(const Record& record, int index);

  std::vector<Record> records_;
  std::vector<std::uint32_t> freeSlots_;
  // Slots freed during a pass join the free list after it, so no slot changes hands
  // while the pass still walks the records.
  std::vector<std::uint32_t> pendingFree_;
  std::uint32_t pass_ = 0;
  bool advancing_ = false;
  std::size_t active_ = 0;
  std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
