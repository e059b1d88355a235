#include "engine/path/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

void PathFollower::SetDistance(float d) {
  distance_ = std::isfinite(d) ? static_cast<double>(d) : 0.0;
  endRaised_ = false;
  ApplyPose();
}

double PathFollower::GetPercent() const {
  if (path_ == nullptr) return 0.0;
  const double length = static_cast<double>(path_->GetLength());
  if (length <= 0.0) return 0.0;
  return std::clamp(distance_ / length, 0.0, 1.0);
}

void PathFollower::PlaceOnly(double percent) {
  // Nothing is drawn: only the place matters (colliders are placed by it), and the
  // place by itself is the same float as a full sample's. The facing is left as it
  // stands and no sample is kept.
  posedPath_ = nullptr;
  transform().SetPosition(path_->EvaluatePosition(percent, spanHint_));
}

void PathFollower::ApplyPose() {
  if (path_ == nullptr || path_->GetPointCount() == 0) return;
  if (!scene().drawn) {
    PlaceOnly(GetPercent());
    return;
  }
  const PathSample sample = path_->Evaluate(GetPercent());
  posedSample_ = sample;
  posedPath_ = path_;
  posedVersion_ = path_->Version();
  posedDistance_ = distance_;
  Transform& t = transform();
  t.SetPosition(sample.position);
  t.SetRotation(PoseRotation(sample));
}

PathSample PathFollower::CurrentSample() const {
  if (path_ == nullptr) return {};
  if (posedPath_ == path_ && posedVersion_ == path_->Version() && posedDistance_ == distance_) return posedSample_;
  return path_->Evaluate(GetPercent());
}

void PathFollower::Update() {
  if (!follow || path_ == nullptr) return;
  // The distance from the start is what the follower keeps: when the path is rebuilt
  // with another shape (a loop appended to the road) it stays the same distance along,
  // not at the same percent, so balls on the unchanged part of the road do not jump.
  const double length = static_cast<double>(path_->GetLength());
  distance_ += static_cast<double>(followSpeed) * static_cast<double>(Time::DeltaTime());
  if (!std::isfinite(distance_)) distance_ = 0.0;
  if (length <= 0.0) {
    distance_ = 0.0;
    ApplyPose();
    return;
  }

  const bool pastEnd = distance_ >= length || distance_ < 0.0;
  if (!pastEnd) {
    endRaised_ = false;
    // A ball rolling along a road nobody sees, every frame: ApplyPose's place alone,
    // with GetPercent's division by the same positive length.
    if (!scene().drawn) {
      if (path_->GetPointCount() != 0) PlaceOnly(std::clamp(distance_ / length, 0.0, 1.0));
      return;
    }
    ApplyPose();
    return;
  }
  if (!loop) {
    distance_ = distance_ < 0.0 ? 0.0 : length;
    ApplyPose();
    if (!endRaised_) {
      endRaised_ = true;
      onEndReached.Invoke();
    }
    return;
  }

  // One raise per wrap, however many laps a long frame covered (backwards too).
  const double laps = std::floor(distance_ / length);
  distance_ -= laps * length;
  if (distance_ >= length || distance_ < 0.0) distance_ = 0.0;  // rounding at an exact lap
  ApplyPose();
  // A frame covers a handful of laps at the most; a follow speed far past anything the
  // road allows must not turn one frame into billions of signals.
  constexpr double kMaxRaisesPerFrame = 64.0;
  const double raises = std::min(std::abs(laps), kMaxRaisesPerFrame);
  for (double i = 0.0; i < raises; i += 1.0) {
    // A callback may stop the ride (deactivate the ball, turn following off): the laps
    // left over in this frame then no longer count.
    if (!IsActive() || !follow || path_ == nullptr) break;
    onEndReached.Invoke();
  }
}

}  // namespace engine
