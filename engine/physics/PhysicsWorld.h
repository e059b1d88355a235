#pragma once
// The collision pass and the queries. It is a scene service (Scene::AddService), so it
// runs in the physics-step slot of the frame; colliders register with the scene's world
// when they are created (a scene without a world has no physics).
//
// Contacts: every physics step, each enabled collider on an active object that carries
// a Rigidbody (a mover) is swept from where it stood at the previous step to where it
// stands now, against every other enabled collider where at least one of the two is a
// trigger. A pair that touches somewhere along the sweep but did not touch at the end of
// the previous step is a new contact: OnTriggerEnter runs on every component of both
// objects (the mover's first). A mover seen for the first time, or again after it was
// disabled or inactive, starts its sweep where it stands, so a teleport while switched
// off never reports the places in between.
//
// A sweep is a straight move of the shape's centre at its current rotation, so a mover
// teleported while switched on reports everything on the line between. When both
// objects carry a Rigidbody the pair is swept once, on their relative motion, and a body
// entering a trigger counts as the mover. Two colliders of one object never report each
// other. Callbacks may switch colliders off, deactivate objects or move them: the step
// finds all its new contacts first, then skips those whose collider was switched off
// by an earlier callback, and an object deactivated by a callback hears no more.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PairSet.h"
#include "engine/physics/WorldShape.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace engine {

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld : public SceneSystem {
 public:
  PhysicsWorld() = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // Colliders still registered forget the world (the scene normally removes them first).
  ~PhysicsWorld() override;

  // The world of the scene, or null when the scene has none.
  static PhysicsWorld* Of(const Scene& scene) { return scene.GetService<PhysicsWorld>(); }

  void PhysicsStep() override;

  // Colliders (triggers too) on the layers of mask that overlap the capsule from a to b
  // with the given radius. Fills out (cleared first) if given; returns the count.
  // Queries test every collider where it stands now; they do not wait for a step.
  std::size_t OverlapCapsule(glm::vec3 a, glm::vec3 b, float radius, LayerMask mask,
                             std::vector<Collider*>* out = nullptr) const {
    return OverlapCapsuleUpTo(a, b, radius, mask, out, SIZE_MAX);
  }
  // Whether any collider on the layers of mask overlaps that capsule (OverlapCapsule's
  // count is not zero); the pass ends at the first one found.
  bool AnyOverlapCapsule(glm::vec3 a, glm::vec3 b, float radius, LayerMask mask) const {
    return OverlapCapsuleUpTo(a, b, radius, mask, nullptr, 1) != 0;
  }
  // The nearest collider on the layers of mask hit by the ray within maxDistance. The
  // direction need not be unit length; distances are in world units along it. A ray
  // that starts inside a collider does not hit that collider.
  bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit* hit = nullptr) const;

  // Contacts reported since the world was made (a counter for tests and benchmarks).
  std::uint64_t ContactCount() const { return contacts_; }

 private:
  friend class Collider;
  // The assert death tests reach the guarded private calls through this.
  friend struct AssertDeathAccess;
  void Add(Collider& collider);
  void Remove(Collider& collider);
  // The collider was enabled or disabled, or its object activated or deactivated.
  void Switched(const Collider& collider);

  // The collider's shape or trigger flag was set (Collider::Reshaped).
  void Reshaped(const Collider& collider);

  // The most neighbours a mover remembers; one with more reads the grid at every step.
  static constexpr std::uint32_t kMaxNear = 12;
  // A collider as this step sees it, indexed like colliders_ (Remove moves the last one
  // into the gap, as it does the collider). Movers carry their travel since the last step
  // and bounds that cover the whole travel. Laid out by who reads it, a cache line at a
  // time: the first line is all a collider that stands still costs the step (with its
  // transform chain) and most of what the broad phase reads of a mover, whose remembered
  // neighbours fill the second; the shape and the rest follow.
  struct alignas(64) Proxy {
    // The collider's transform (a component keeps its object).
    const Transform* transform = nullptr;
    // The shape is rebuilt only when the transform chain or the parameters changed: most
    // colliders (pins, triggers) never move, and balls move once a frame while several
    // steps may run in it.
    std::uint64_t poseVersion = 0;
    // Whether displacement is not zero.
    bool travelled = false;
    bool mover = false;
    bool trigger = false;
    // Whether previousCenter is where the shape's centre stood at the last physics step.
    bool movedLastStep = false;
    // The collider's id, which never changes while it is in the world.
    std::uint32_t id = 0;
    physics::Bounds bounds;
    std::uint32_t nearCount = 0;
    // The collider's object, which never changes either: the pair tests do not read the
    // collider.
    const GameObject* object = nullptr;
    // A mover's neighbours on the grid: the entries of still_ (of the kind it pairs with)
    // whose bounds meet nearBox, its bounds grown by a margin when they were looked up.
    // They stand while the grid is the one they were found on (nearGrid) and the mover's
    // bounds stay inside nearBox, so a ball reads the grid again only every few steps.
    physics::Bounds nearBox;
    std::uint32_t nearGrid = 0;
    std::uint32_t nearNeeded = 0;
    std::uint32_t near[kMaxNear] = {};
    // The middle of bounds: a collider whose middle is not finite takes part in nothing.
    glm::vec3 mid{0.0f};
    glm::vec3 displacement{0.0f};
    glm::vec3 previousCenter{0.0f};
    // The shape's own bounds (without the travel), as last built.
    physics::Bounds ownBounds;
    // A mover that travelled at the last step and has not moved since: its centre is where
    // that step left it, so its travel is zero and its bounds are its shape's own, the same
    // values the long way finds. False (nothing changed) when those bounds are not finite,
    // which the long way must judge.
    // Bounds that cover the travel from the shape's own bounds (taking away a zero travel
    // would leave every bound as it is: min and max keep their first value on a tie), and
    // their middle.
    void BoundTravel() {
      if (travelled) {
        bounds.lo = glm::min(ownBounds.lo, ownBounds.lo - displacement);
        bounds.hi = glm::max(ownBounds.hi, ownBounds.hi - displacement);
      } else {
        bounds = ownBounds;
      }
      mid = 0.5f * (bounds.lo + bounds.hi);
    }
    bool StandAtOwnBounds() {
      const glm::vec3 ownMid = 0.5f * (ownBounds.lo + ownBounds.hi);
      if (!std::isfinite(ownMid.x) || !std::isfinite(ownMid.y) || !std::isfinite(ownMid.z)) return false;
      displacement = glm::vec3(0.0f);
      travelled = false;
      bounds = ownBounds;
      mid = ownMid;
      return true;
    }
    Collider* collider = nullptr;
    physics::WorldShape shape;
    physics::ShapeParams params;
  };
  // A collider that is not a mover as the grid holds it: its bounds and flags, so the
  // broad phase's inner loop reads one short array.
  struct StillEntry {
    physics::Bounds bounds;
    std::uint32_t proxy = 0;
    std::uint32_t flags = 0;
  };
  struct Entered {
    std::uint64_t key = 0;
    Collider* mover = nullptr;
    Collider* other = nullptr;
  };

  // OverlapCapsule, stopping once limit colliders are found.
  std::size_t OverlapCapsuleUpTo(glm::vec3 a, glm::vec3 b, float radius, LayerMask mask, std::vector<Collider*>* out,
                                 std::size_t limit) const;
  // Whether the last step's shape of collider index is still where it stands (the same
  // value MakeWorldShape gives).
  bool ShapeStands(std::size_t index) const;
  // Where collider index stands now: the last step's shape when it stands, else made
  // afresh in scratch.
  const physics::WorldShape& ShapeNow(std::size_t index, physics::WorldShape& scratch) const;
  void GatherProxies();
  // A step after which nothing the proxies are made from changed (see GatherProxies):
  // only the movers that travelled at the last step take their own bounds again.
  void SettleTravelled();
  // The long way for collider index: switched, joined, reshaped, moved or travelling
  // (poseVersion is its transform chain's version now, when it is switched on). Whether
  // it is a live collider now.
  bool GatherChanged(std::size_t index, std::uint64_t poseVersion, bool regrouped, bool bodiesStale);
  void BuildStillGrid();
  // The cell along axis that holds coordinate v, clamped into the grid; never smaller
  // for a larger v, so two intervals that meet share a cell.
  int CellOf(float v, int axis) const;
  // Calls visit(entry) once for every entry of still_ whose bounds meet bounds and whose
  // flags hold needed.
  template <typename Visit>
  void ForEachStillMeeting(const physics::Bounds& bounds, std::uint32_t needed, Visit&& visit);
  void FindContacts();
  void TestPair(std::uint32_t firstIndex, std::uint32_t secondIndex);
  void Dispatch();

  std::vector<Collider*> colliders_;
  // Indexed like colliders_: 1 where the collider is enabled on an active object, kept by
  // Switched(), so the step and the queries skip the others without touching them.
  std::vector<std::uint8_t> switchedOn_;
  // Indexed like colliders_: 1 where a shape setter ran since the step last read the
  // collider's parameters.
  std::vector<std::uint8_t> reshaped_;
  std::uint64_t contacts_ = 0;

  // Step buffers, kept between steps so a steady step allocates nothing: proxies_ and
  // changed_ are indexed like colliders_.
  std::vector<Proxy> proxies_;
  // Moved, reshaped, switched or joined since the last step.
  std::vector<std::uint8_t> changed_;
  // 1 where the collider took part in the last step (switched on, with a finite pose).
  std::vector<std::uint8_t> live_;
  // GameObject::ComponentsAdded when the step last looked for the colliders' bodies.
  std::uint64_t componentsSeen_ = 0;
  // Transform::ChangeCount at the end of the last step's gathering.
  std::uint64_t transformsSeen_ = 0;
  // A collider was switched or reshaped since the last step's gathering began.
  bool touched_ = true;
  // Every collider switched on at the last step took part in it (none has a bad pose).
  bool settled_ = false;
  // How many of the last step's movers travelled in it.
  std::uint32_t travelledCount_ = 0;
  // The live movers of this step, in index order: the first moverCount_ entries (the
  // list is as long as colliders_, so the step fills it without growing it).
  std::vector<std::uint32_t> movers_;
  std::uint32_t moverCount_ = 0;
  bool anyMoverTrigger_ = false;
  // The live colliders that are not movers, on a uniform grid over their bounds made
  // again only when one of them changes (pins and road triggers never move): each cell
  // lists the entries whose bounds reach into it (cellStart_ holds where each cell's
  // run in cellItems_ begins). A mover reads the cells its bounds cover.
  std::vector<StillEntry> still_;
  std::vector<std::uint32_t> cellStart_;
  std::vector<std::uint32_t> cellItems_;
  // Per entry of still_, the visit that last met it, so an entry in several cells a
  // mover covers is tested once.
  std::vector<std::uint32_t> seen_;
  std::uint32_t visit_ = 0;
  glm::vec3 gridOrigin_{0.0f};
  glm::vec3 cellsPerUnit_{0.0f};
  int gridCells_[3] = {0, 0, 0};
  bool stillDirty_ = true;
  // Counts the grids made (from 1), so a mover's neighbours know the grid they came from.
  std::uint32_t gridVersion_ = 0;
  // Pair keys (lower id in the high half) of the pairs touching at the end of the last
  // step and of this one.
  physics::PairSet previousContacts_;
  physics::PairSet currentContacts_;
  std::vector<Entered> entered_;
  std::uint32_t nextId_ = 1;
  bool orderDirty_ = true;
  bool anyChanged_ = true;
  bool dispatching_ = false;
};

}  // namespace engine
