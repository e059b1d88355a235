#pragma once
// The visible shape of a path: a profile swept along it, a U-shaped open channel (the
// road the balls roll in) or a closed ring (the tube they drop through). The mesh is
// rebuilt only when the path is rebuilt (its version changes) or its object moves, so a
// road that stands still costs two comparisons a frame and no allocation.
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Mesh.h"

namespace engine {

class Path;

class PathMesh : public Component {
 public:
  enum class Profile { Trough, Tube };

  Profile profile = Profile::Trough;
  // Inner radius of the channel or bore, and the wall's thickness.
  float radius = 0.45f;
  float thickness = 0.08f;
  // The profile's centre above the path: a trough's centre sits above the balls' line,
  // so its floor passes under them.
  float lift = 0.0f;
  // Degrees of the trough's arc, centred on its lowest point (180 is a half pipe).
  float troughArc = 200.0f;
  // Segments around the profile (the trough's outside, mostly out of sight, gets fewer)
  // and world units between rings along the path: evenly spaced, or with turnDegrees
  // above 0 at most spacing apart and closer where the path bends, so that its direction
  // and its up turn by at most turnDegrees from ring to ring (a straight stretch needs
  // few rings, a tight bend gets enough to stay round).
  int sides = 14;
  float spacing = 0.25f;
  float turnDegrees = 0.0f;

  // The path to follow (else the one on this object) and the filter that shows the mesh.
  Path* path = nullptr;
  MeshFilter* filter = nullptr;

  const Mesh& GetMesh() const { return mesh_; }
  // Sweeps the profile along the path's current shape now.
  void Rebuild();

  void Awake() override;
  void LateUpdate() override;

 private:
  // Quads between neighbouring rings of the last count x rings vertices added.
  void AddStrip(int count, int rings);
  // The distances along the path where the rings go, from 0 to length.
  void PlaceRings(float length);

  Mesh mesh_;
  std::vector<float> ringAt_;
  std::uint64_t builtPathVersion_ = 0;
  std::uint64_t builtPoseVersion_ = 0;
  bool built_ = false;
};

}  // namespace engine
