#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/base/Assert.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A frame time that is negative or not a number advances nothing.
float SaneDelta(float dt) { return dt > 0.0f ? dt : 0.0f; }

glm::vec3 Round(glm::vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Seconds between two shake moves.
float ShakeStep(const int vibrato) { return 1.0f / static_cast<float>(std::max(vibrato, 1)); }

}  // namespace

// ---- handle ---------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (system_ != nullptr)
    if (auto* record = system_->Find(slot_, generation_)) record->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (system_ != nullptr)
    if (auto* record = system_->Find(slot_, generation_)) record->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (system_ != nullptr)
    if (auto* record = system_->Find(slot_, generation_)) record->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool snapping) {
  if (system_ != nullptr)
    if (auto* record = system_->Find(slot_, generation_)) record->snapping = snapping;
  return *this;
}

bool TweenHandle::IsActive() const { return system_ != nullptr && system_->Find(slot_, generation_) != nullptr; }

void TweenHandle::Kill(bool complete) {
  if (system_ != nullptr && system_->Find(slot_, generation_) != nullptr) system_->Finish(slot_, complete);
}

// ---- starting -------------------------------------------------------------

TweenHandle TweenSystem::Begin(Kind kind, Transform* transform, float* value, glm::vec3 from, glm::vec3 to,
                               float duration) {
  std::uint32_t slot = 0;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& record = records_[slot];
  const std::uint32_t generation = record.generation;
  record = Record{};
  record.generation = generation;
  record.kind = kind;
  record.live = true;
  record.transform = transform;
  record.value = value;
  record.from = from;
  record.to = to;
  record.duration = duration;
  record.startedPass = advancing_ ? pass_ : 0;
  ++active_;
  return TweenHandle(this, slot, generation);
}

TweenHandle TweenSystem::MoveTo(Transform& target, glm::vec3 to, float duration) {
  return Begin(Kind::Move, &target, nullptr, target.GetPosition(), to, duration);
}

TweenHandle TweenSystem::MoveYTo(Transform& target, float toY, float duration) {
  return Begin(Kind::MoveY, &target, nullptr, glm::vec3(0.0f, target.GetPosition().y, 0.0f),
               glm::vec3(0.0f, toY, 0.0f), duration);
}

TweenHandle TweenSystem::LocalMoveTo(Transform& target, glm::vec3 to, float duration) {
  return Begin(Kind::LocalMove, &target, nullptr, target.GetLocalPosition(), to, duration);
}

TweenHandle TweenSystem::ScaleTo(Transform& target, glm::vec3 to, float duration) {
  return Begin(Kind::Scale, &target, nullptr, target.GetLocalScale(), to, duration);
}

TweenHandle TweenSystem::FloatTo(float* value, float to, float duration) {
  PINSPIRAL_ASSERT(value != nullptr, "float tween started on no value");
  return Begin(Kind::Float, nullptr, value, glm::vec3(*value, 0.0f, 0.0f), glm::vec3(to, 0.0f, 0.0f), duration);
}

TweenHandle TweenSystem::PunchScale(Transform& target, glm::vec3 punch, float duration, int vibrato,
                                    float elasticity) {
  TweenHandle handle = Begin(Kind::PunchScale, &target, nullptr, target.GetLocalScale(), punch, duration);
  Record& record = records_[handle.slot_];
  record.vibrato = std::max(vibrato, 1);
  record.elasticity = std::isfinite(elasticity) ? Clamp01(elasticity) : 1.0f;
  return handle;
}

TweenHandle TweenSystem::ShakePosition(Transform& target, float duration, float strength, int vibrato,
                                       float randomness, bool fadeOut) {
  TweenHandle handle = Begin(Kind::ShakePosition, &target, nullptr, target.GetPosition(), glm::vec3(0.0f), duration);
  Record& record = records_[handle.slot_];
  record.strength = std::isfinite(strength) ? std::abs(strength) : 0.0f;
  record.vibrato = std::max(vibrato, 1);
  record.randomness = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 180.0f;
  record.fadeOut = fadeOut;
  return handle;
}

// ---- running --------------------------------------------------------------

void TweenSystem::AfterTasks() { Advance(Time::DeltaTime(), Time::UnscaledDeltaTime()); }

void TweenSystem::Advance(float scaledDt, float unscaledDt) {
  PINSPIRAL_ASSERT(!advancing_, "tweens advanced from inside a tween callback");
  scaledDt = SaneDelta(scaledDt);
  unscaledDt = SaneDelta(unscaledDt);
  if (++pass_ == 0) pass_ = 1;
  advancing_ = true;
  // By index over the count at the start: callbacks may start tweens (growing the
  // vector) or kill others, and neither may disturb the walk.
  const std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Record& record = records_[i];
    if (!record.live || record.startedPass == pass_) continue;
    record.elapsed += record.unscaled ? unscaledDt : scaledDt;
    if (!(record.duration > 0.0f) || record.elapsed >= record.duration) {
      Finish(static_cast<std::uint32_t>(i), true);
      continue;
    }
    Apply(record, record.elapsed / record.duration);
  }
  advancing_ = false;
  freeSlots_.insert(freeSlots_.end(), pendingFree_.begin(), pendingFree_.end());
  pendingFree_.clear();
}

void TweenSystem::Apply(Record& record, float progress) {
  const bool done = progress >= 1.0f;
  const float eased = Evaluate(record.ease, progress);
  const glm::vec3 value = record.from + (record.to - record.from) * eased;
  // Snapping never moves the end value: a finished tween lands exactly.
  const bool snap = record.snapping && !done;
  switch (record.kind) {
    case Kind::Move:
      record.transform->SetPosition(snap ? Round(value) : value);
      break;
    case Kind::MoveY: {
      // Only y is ours: x and z are whatever moved them since the last frame.
      glm::vec3 position = record.transform->GetPosition();
      position.y = snap ? std::round(value.y) : value.y;
      record.transform->SetPosition(position);
      break;
    }
    case Kind::LocalMove:
      record.transform->SetLocalPosition(snap ? Round(value) : value);
      break;
    case Kind::Scale:
      record.transform->SetLocalScale(value);
      break;
    case Kind::Float:
      *record.value = value.x;
      break;
    case Kind::PunchScale: {
      if (done) {
        record.transform->SetLocalScale(record.from);
        break;
      }
      // Over the eased time t: swings = vibrato x duration half-waves under an envelope
      // falling linearly to 0; back-swings are shrunk by elasticity (0 = never below start).
      const float t = Clamp01(eased);
      const float swings = std::max(1.0f, static_cast<float>(record.vibrato) * record.duration);
      float wave = std::sin(glm::pi<float>() * swings * t);
      if (wave < 0.0f) wave *= record.elasticity;
      record.transform->SetLocalScale(record.from + record.to * (wave * (1.0f - t)));
      break;
    }
    case Kind::ShakePosition: {
      if (done) {
        record.transform->SetPosition(record.from);
        break;
      }
      // Moves are due at fixed seconds, not per frame, so the same seed gives the same
      // path at any frame rate; skipped moves are still drawn.
      const float step = ShakeStep(record.vibrato);
      const int index = static_cast<int>(std::min(record.elapsed / step, 2.0e9f));
      while (record.shakeIndex < index) {
        ++record.shakeIndex;
        record.shakeFrom = record.shakeTo;
        record.shakeTo = NextShakeOffset(record, record.shakeIndex);
      }
      const float within = Clamp01(record.elapsed / step - static_cast<float>(index));
      const glm::vec3 offset = record.shakeFrom + (record.shakeTo - record.shakeFrom) * within;
      const glm::vec3 position = record.from + offset;
      record.transform->SetPosition(snap ? Round(position) : position);
      break;
    }
  }
}

// The target offset of shake move index: strength long (faded by the eased progress at
// the move's end), pointing within randomness degrees of the opposite of the previous
// one; the move that reaches the end heads back to the start.
glm::vec3 TweenSystem::NextShakeOffset(const Record& record, int index) {
  const float step = ShakeStep(record.vibrato);
  const float moveEnd = static_cast<float>(index + 1) * step;
  if (moveEnd >= record.duration) return glm::vec3(0.0f);
  float length = record.strength;
  if (record.fadeOut) length *= 1.0f - Clamp01(Evaluate(record.ease, moveEnd / record.duration));

  const glm::vec3 previous = record.shakeFrom;
  const float previousLength = glm::length(previous);
  if (!(previousLength > 0.0f)) return RandomDirection() * length;

  // Uniform over the spherical cap of half-angle randomness about the opposite direction.
  const glm::vec3 axis = -previous / previousLength;
  const float cosMax = std::cos(glm::radians(record.randomness));
  const float cosTheta = 1.0f - NextRandom() * (1.0f - cosMax);
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = glm::two_pi<float>() * NextRandom();
  const glm::vec3 helper = std::abs(axis.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 v = glm::cross(axis, u);
  const glm::vec3 direction = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
  return glm::normalize(direction) * length;
}

glm::vec3 TweenSystem::RandomDirection() {
  const float z = 2.0f * NextRandom() - 1.0f;
  const float phi = glm::two_pi<float>() * NextRandom();
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// splitmix64: a fixed integer recipe, so the shakes repeat on every platform.
float TweenSystem::NextRandom() {
  random_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = random_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits, exactly representable: [0, 1).
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

// ---- ending ---------------------------------------------------------------

TweenSystem::Record* TweenSystem::Find(std::uint32_t slot, std::uint32_t generation) {
  if (slot >= records_.size()) return nullptr;
  Record& record = records_[slot];
  return record.live && record.generation == generation ? &record : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(std::uint32_t slot, std::uint32_t generation) const {
  if (slot >= records_.size()) return nullptr;
  const Record& record = records_[slot];
  return record.live && record.generation == generation ? &record : nullptr;
}

void TweenSystem::Finish(std::uint32_t slot, bool complete) {
  Record& record = records_[slot];
  if (!record.live) return;
  if (complete) Apply(record, 1.0f);
  // The record is released before the callback runs: the callback may start tweens
  // (which may move the records) and its own handle must already read as ended.
  std::function<void()> callback = std::move(record.onComplete);
  record.onComplete = nullptr;
  record.live = false;
  if (++record.generation == 0) record.generation = 1;
  --active_;
  (advancing_ ? pendingFree_ : freeSlots_).push_back(slot);
  if (complete && callback) callback();
}

void TweenSystem::KillTarget(const void* target) {
  if (target == nullptr) return;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& record = records_[i];
    if (record.live && (record.transform == target || record.value == target))
      Finish(static_cast<std::uint32_t>(i), false);
  }
}

}  // namespace engine
