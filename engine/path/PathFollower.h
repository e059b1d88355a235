#pragma once
// Moves its object along a path at a steady speed in world units per scaled second,
// so the game's speed-ups (the time scale) carry every ball along together.
#include <cstdint>

#include "engine/path/Path.h"
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {

class PathFollower : public Component {
  // What every frame's move reads, together at the front.
  Path* path_ = nullptr;
  // Double so that hours of small steps at 60 frames a second do not drift balls
  // that started a fixed distance apart.
  double distance_ = 0.0;
  // Where on the path's table the last place was found (Spline::EvaluatePosition).
  std::uint32_t spanHint_ = 0;
  bool endRaised_ = false;

 public:
  // Off, the follower leaves its object alone (a merge animation may be moving it),
  // even when the path is rebuilt.
  bool follow = true;
  bool loop = true;
  float followSpeed = 1.0f;
  // Raised once per wrap when looping; without loop, once on arriving at the end (the
  // start, for a negative speed), and again only after the follower has left it.
  Hook onEndReached;

  // Keeps the current distance; call SetDistance to place the object.
  void SetPath(Path* path) { path_ = path; }
  Path* GetPath() const { return path_; }

  // Places the object at arc-length distance d from the start and poses it at once,
  // following or not.
  void SetDistance(float d);
  float GetDistance() const { return static_cast<float>(distance_); }
  double GetPercent() const;
  // Puts the object on the path at the current distance, facing along it.
  void ApplyPose();
  // The path sample at the current percent. The last pose's sample is reused while the
  // path and the distance are unchanged, so the rolling look costs no second lookup.
  PathSample CurrentSample() const;

  void Update() override;

 private:
  // Places the object at percent along the path (not drawn: no facing, no sample kept).
  void PlaceOnly(double percent);

  const Path* posedPath_ = nullptr;
  std::uint64_t posedVersion_ = 0;
  double posedDistance_ = -1.0;
  PathSample posedSample_{};
};

}  // namespace engine
