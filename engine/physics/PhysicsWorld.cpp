#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/base/Assert.h"
#include "engine/base/Prefetch.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

constexpr float kNotInSweep = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kMoverFlag = 1u;
constexpr std::uint32_t kTriggerFlag = 2u;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

bool IsLive(const Collider& collider) { return collider.IsEnabled() && collider.gameObject().activeInHierarchy(); }

bool OnMask(const Collider& collider, LayerMask mask) { return (LayerBit(collider.gameObject().layer) & mask) != 0; }

void NotifyEnter(GameObject& object, Collider& other) {
  // By index and up to the count seen now: a callback may add components to the object.
  const std::size_t count = object.GetComponents().size();
  for (std::size_t i = 0; i < count; ++i) {
    // Scene callbacks only reach active objects, and a callback may have deactivated this one.
    if (!object.activeInHierarchy()) return;
    object.GetComponents()[i]->OnTriggerEnter(other);
  }
}

}  // namespace

PhysicsWorld::~PhysicsWorld() {
  for (Collider* collider : colliders_) collider->world_ = nullptr;
}

void PhysicsWorld::Add(Collider& collider) {
  PINSPIRAL_ASSERT(collider.world_ == nullptr, "a collider joins one world once");
  collider.world_ = this;
  collider.worldIndex_ = static_cast<std::uint32_t>(colliders_.size());
  collider.id_ = nextId_++;
  colliders_.push_back(&collider);
  switchedOn_.push_back(IsLive(collider) ? 1 : 0);
  reshaped_.push_back(1);
  Proxy proxy;
  proxy.collider = &collider;
  proxy.transform = &collider.transform();
  proxies_.push_back(proxy);
  changed_.push_back(1);
  entryStale_.push_back(1);
  orderDirty_ = true;
}

void PhysicsWorld::Switched(const Collider& collider) {
  switchedOn_[collider.worldIndex_] = IsLive(collider) ? 1 : 0;
}

void PhysicsWorld::Reshaped(const Collider& collider) { reshaped_[collider.worldIndex_] = 1; }

void PhysicsWorld::Remove(Collider& collider) {
  const std::uint32_t index = collider.worldIndex_;
  PINSPIRAL_ASSERT(collider.world_ == this && index < colliders_.size() && colliders_[index] == &collider,
                   "only a registered collider leaves its world");
  Collider* last = colliders_.back();
  colliders_[index] = last;
  switchedOn_[index] = switchedOn_.back();
  reshaped_[index] = reshaped_.back();
  // The proxy goes with its collider: it holds where the collider stood at the last step.
  proxies_[index] = proxies_.back();
  changed_[index] = changed_.back();
  entryStale_[index] = entryStale_.back();
  last->worldIndex_ = index;
  colliders_.pop_back();
  switchedOn_.pop_back();
  reshaped_.pop_back();
  proxies_.pop_back();
  changed_.pop_back();
  entryStale_.pop_back();
  collider.world_ = nullptr;
  orderDirty_ = true;
}

void PhysicsWorld::PhysicsStep() {
  PINSPIRAL_ASSERT(!dispatching_, "a trigger callback ran a physics step");
  GatherProxies();
  // The later steps of a frame usually find nothing moved (balls move once a frame, in
  // Update); then every pair stands as it stood and nothing new can touch.
  entered_.clear();
  if (anyChanged_) {
    SortAlongSweepAxis();
    FindContacts();
  }
  Dispatch();
}

void PhysicsWorld::GatherProxies() {
  const std::size_t count = colliders_.size();
  // A collider joined or left: every sweep entry may name another proxy than last step,
  // and every collider is taken as new.
  const bool regrouped = orderDirty_ || sweep_.size() != count;
  if (regrouped) {
    sweep_.resize(count);
    for (std::size_t i = 0; i < count; ++i) sweep_[i].proxy = static_cast<std::uint32_t>(i);
    orderDirty_ = false;
  }
  // Components are never removed, so the bodies are looked up again only when some
  // object gained one.
  const std::uint64_t componentsAdded = GameObject::ComponentsAdded();
  const bool bodiesStale = componentsAdded != componentsSeen_;
  componentsSeen_ = componentsAdded;

  anyChanged_ = regrouped;
  std::fill(changed_.begin(), changed_.end(), std::uint8_t{0});
  glm::vec3 sum{0.0f};
  glm::vec3 sumSquares{0.0f};
  float live = 0.0f;
  constexpr std::size_t kAhead = 4;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count && switchedOn_[i + kAhead] != 0) PINSPIRAL_PREFETCH(proxies_[i + kAhead].transform);
    Proxy& proxy = proxies_[i];
    const bool wasLive = proxy.live && !regrouped;
    if (switchedOn_[i] == 0) {
      // Off now and at the last step, where it was already handled as off: nothing to
      // read or do.
      if (!wasLive && !regrouped) continue;
      // Switched off: when it comes back its sweep starts where it stands then.
      proxy.live = false;
      proxy.movedLastStep = false;
      changed_[i] = wasLive ? 1 : 0;
      entryStale_[i] = 1;
      anyChanged_ = anyChanged_ || wasLive;
      continue;
    }
    const std::uint64_t poseVersion = proxy.transform->WorldVersion();
    // Nothing of it changed since the last step, where it stood still: the same shape,
    // bounds and middle, no travel (its centre is where the last step left it), so the
    // step has nothing to do for it. Most colliders (pins, triggers, parked balls) and
    // the balls at the second step of a frame stand so.
    if (wasLive && !bodiesStale && reshaped_[i] == 0 && proxy.poseVersion == poseVersion &&
        proxy.displacement == glm::vec3(0.0f)) {
      const glm::vec3 mid = proxy.mid;
      sum += mid;
      sumSquares += mid * mid;
      live += 1.0f;
      continue;
    }
    Collider& collider = *colliders_[i];
    const bool wasMover = proxy.mover;
    const bool wasTrigger = proxy.trigger;
    const bool refresh = !wasLive || bodiesStale || reshaped_[i] != 0;
    if (refresh) {
      proxy.params = physics::ParamsOf(collider);
      proxy.trigger = collider.IsTrigger();
      proxy.mover = collider.Body() != nullptr;
      reshaped_[i] = 0;
    }
    bool moved = false;
    bool rebuilt = false;
    if (refresh || proxy.poseVersion != poseVersion) {
      moved = physics::UpdateWorldShape(proxy.params, *proxy.transform, proxy.shape);
      rebuilt = true;
      proxy.poseVersion = poseVersion;
    }
    const bool wasStill = proxy.displacement == glm::vec3(0.0f);
    proxy.displacement = glm::vec3(0.0f);
    if (proxy.mover && proxy.movedLastStep) proxy.displacement = proxy.shape.center - proxy.previousCenter;
    const bool still = proxy.displacement == glm::vec3(0.0f);
    const bool changed = moved || !wasLive || proxy.mover != wasMover || proxy.trigger != wasTrigger || !still;
    // The same shape, still now and at the last step: the bounds are the shape's own
    // (taking away a zero travel leaves every bound as it is), the very values the last
    // step found, and so is their middle.
    if (rebuilt || !wasStill || !still) {
      proxy.bounds = physics::ShapeBounds(proxy.shape);
      proxy.bounds.lo = glm::min(proxy.bounds.lo, proxy.bounds.lo - proxy.displacement);
      proxy.bounds.hi = glm::max(proxy.bounds.hi, proxy.bounds.hi - proxy.displacement);
      proxy.mid = 0.5f * (proxy.bounds.lo + proxy.bounds.hi);
    }
    entryStale_[i] = 1;
    // A collider whose pose went bad (NaN, infinity) takes part in nothing.
    const glm::vec3 mid = proxy.mid;
    proxy.live = std::isfinite(mid.x) && std::isfinite(mid.y) && std::isfinite(mid.z);
    changed_[i] = changed ? 1 : 0;
    anyChanged_ = anyChanged_ || changed;
    if (!proxy.live) {
      proxy.movedLastStep = false;
      continue;
    }
    sum += mid;
    sumSquares += mid * mid;
    live += 1.0f;
    proxy.previousCenter = proxy.shape.center;
    proxy.movedLastStep = proxy.mover;
  }

  // Sweep along the axis where the colliders spread most: the road's loops stack along y
  // while one loop spans x and z, and which one is longest depends on the loop count.
  // A new axis must win clearly: x and z spread alike around the road's axis, and
  // flipping between them every step would make each sort a full one.
  const int axisBefore = sweepAxis_;
  if (live > 0.0f) {
    const glm::vec3 mean = sum / live;
    const glm::vec3 spread = sumSquares / live - mean * mean;
    const int widest = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    if (spread[widest] > 1.25f * spread[sweepAxis_]) sweepAxis_ = widest;
  }
  const int axis = sweepAxis_;
  const bool rewriteAll = regrouped || axis != axisBefore;
  const int other1 = (axis + 1) % 3;
  const int other2 = (axis + 2) % 3;
  for (SweepEntry& entry : sweep_) {
    if (!rewriteAll && entryStale_[entry.proxy] == 0) continue;
    entryStale_[entry.proxy] = 0;
    const Proxy& proxy = proxies_[entry.proxy];
    if (!proxy.live) {
      entry.lo = kNotInSweep;
      entry.hi = kNotInSweep;
      entry.flags = 0;
      continue;
    }
    entry.lo = proxy.bounds.lo[axis];
    entry.hi = proxy.bounds.hi[axis];
    entry.lo1 = proxy.bounds.lo[other1];
    entry.hi1 = proxy.bounds.hi[other1];
    entry.lo2 = proxy.bounds.lo[other2];
    entry.hi2 = proxy.bounds.hi[other2];
    entry.flags = (proxy.mover ? kMoverFlag : 0u) | (proxy.trigger ? kTriggerFlag : 0u);
  }
}

// Insertion sort: colliders move little between steps, so the order kept from the last
// step is nearly sorted and this costs about one comparison per collider (a change of
// axis costs one full sort).
void PhysicsWorld::SortAlongSweepAxis() {
  for (std::size_t i = 1; i < sweep_.size(); ++i) {
    const SweepEntry item = sweep_[i];
    std::size_t j = i;
    for (; j > 0 && sweep_[j - 1].lo > item.lo; --j) sweep_[j] = sweep_[j - 1];
    sweep_[j] = item;
  }
}

// Broad phase: sort and sweep over the bounds of each collider's whole travel this step.
// The game has about a hundred colliders packed along one road (balls a ball apart,
// pins a little further), so a grid or tree would hand the same neighbours to the
// narrow phase; one pass over a short, nearly sorted array costs less, needs no cell
// size, and allocates nothing once the arrays have grown.
void PhysicsWorld::FindContacts() {
  currentContacts_.Clear();
  const std::size_t count = sweep_.size();
  // Only a mover and a trigger make a pair, and most neighbours along the sweep are balls
  // next to balls. So a collider that is only a mover scans only the triggers after it,
  // and one that is only a trigger only the movers after it; the rare collider that is
  // both scans everything after it.
  triggerOrder_.clear();
  moverOrder_.clear();
  std::size_t live = 0;
  for (; live < count && sweep_[live].lo != kNotInSweep; ++live) {
    if (sweep_[live].flags & kTriggerFlag) triggerOrder_.push_back(static_cast<std::uint32_t>(live));
    if (sweep_[live].flags & kMoverFlag) moverOrder_.push_back(static_cast<std::uint32_t>(live));
  }
  std::size_t nextTrigger = 0;
  std::size_t nextMover = 0;
  const std::uint32_t both = kMoverFlag | kTriggerFlag;
  auto consider = [&](const SweepEntry& first, const SweepEntry& second) {
    // Bounds that meet on the other two axes and, between the two, a mover and a trigger.
    const std::uint32_t meet = static_cast<std::uint32_t>(first.lo1 <= second.hi1) &
                               static_cast<std::uint32_t>(second.lo1 <= first.hi1) &
                               static_cast<std::uint32_t>(first.lo2 <= second.hi2) &
                               static_cast<std::uint32_t>(second.lo2 <= first.hi2);
    if (((first.flags | second.flags) & (both * meet)) != both) return;
    // Two shapes of one object never touch each other.
    if (&proxies_[first.proxy].collider->gameObject() == &proxies_[second.proxy].collider->gameObject()) return;
    TestPair(first.proxy, second.proxy);
  };
  for (std::size_t a = 0; a < live; ++a) {
    const SweepEntry& first = sweep_[a];
    while (nextTrigger < triggerOrder_.size() && triggerOrder_[nextTrigger] <= a) ++nextTrigger;
    while (nextMover < moverOrder_.size() && moverOrder_[nextMover] <= a) ++nextMover;
    if ((first.flags & both) == both) {
      for (std::size_t b = a + 1; b < live && sweep_[b].lo <= first.hi; ++b) consider(first, sweep_[b]);
    } else if (first.flags & kMoverFlag) {
      for (std::size_t i = nextTrigger; i < triggerOrder_.size() && sweep_[triggerOrder_[i]].lo <= first.hi; ++i)
        consider(first, sweep_[triggerOrder_[i]]);
    } else if (first.flags & kTriggerFlag) {
      for (std::size_t i = nextMover; i < moverOrder_.size() && sweep_[moverOrder_[i]].lo <= first.hi; ++i)
        consider(first, sweep_[moverOrder_[i]]);
    }
  }
  std::swap(previousContacts_, currentContacts_);
  // Report in a fixed order, whatever axis the sweep used.
  std::sort(entered_.begin(), entered_.end(), [](const Entered& x, const Entered& y) { return x.key < y.key; });
}

void PhysicsWorld::TestPair(std::uint32_t firstIndex, std::uint32_t secondIndex) {
  const Proxy& first = proxies_[firstIndex];
  const Proxy& second = proxies_[secondIndex];
  const std::uint64_t key = PairKey(first.collider->id_, second.collider->id_);
  if (changed_[firstIndex] == 0 && changed_[secondIndex] == 0) {
    // Neither moved nor changed since the last step, so the pair stands as it stood.
    if (previousContacts_.Contains(key)) currentContacts_.Insert(key);
    return;
  }

  // The mover is the side that carries the Rigidbody. When both do, a body entering a
  // trigger is the mover; between two alike, the older collider.
  const Proxy* mover = &first;
  const Proxy* other = &second;
  if (first.mover && second.mover) {
    if (first.trigger != second.trigger) {
      if (first.trigger) std::swap(mover, other);
    } else if (first.collider->id_ > second.collider->id_) {
      std::swap(mover, other);
    }
  } else if (!first.mover) {
    std::swap(mover, other);
  }

  if (previousContacts_.Contains(key)) {
    // Touching since the last step: no enter now, only whether it still touches.
    if (physics::Overlaps(mover->shape, other->shape)) currentContacts_.Insert(key);
    return;
  }
  // The sweep ends where the shapes stand now, so a pair it misses is not touching now
  // either; most new pairs the broad phase passes on are misses and cost one test.
  const glm::vec3 travel = mover->displacement - other->displacement;
  const bool still = travel.x == 0.0f && travel.y == 0.0f && travel.z == 0.0f;
  const bool touched = still ? physics::Overlaps(mover->shape, other->shape)
                             : physics::SweepTouches(mover->shape, travel, other->shape);
  if (!touched) return;
  if (still || physics::Overlaps(mover->shape, other->shape)) currentContacts_.Insert(key);
  entered_.push_back(Entered{key, mover->collider, other->collider});
}

void PhysicsWorld::Dispatch() {
  // Every new contact of the step is known before the first callback runs, so callbacks
  // may switch colliders off, deactivate objects or move them; a pair whose collider was
  // switched off by an earlier callback is skipped.
  dispatching_ = true;
  for (std::size_t i = 0; i < entered_.size(); ++i) {
    const Entered contact = entered_[i];
    if (!IsLive(*contact.mover) || !IsLive(*contact.other)) continue;
    ++contacts_;
    NotifyEnter(contact.mover->gameObject(), *contact.other);
    NotifyEnter(contact.other->gameObject(), *contact.mover);
  }
  dispatching_ = false;
}

bool PhysicsWorld::ShapeStands(std::size_t index) const {
  // Balls move once a frame and the queries come between the step and the moves, so
  // the step's shape usually still stands.
  const Proxy& proxy = proxies_[index];
  return proxy.live && reshaped_[index] == 0 && proxy.poseVersion == proxy.transform->WorldVersion();
}

const physics::WorldShape& PhysicsWorld::ShapeNow(std::size_t index, physics::WorldShape& scratch) const {
  if (ShapeStands(index)) return proxies_[index].shape;
  scratch = physics::MakeWorldShape(*colliders_[index]);
  return scratch;
}

std::size_t PhysicsWorld::OverlapCapsule(glm::vec3 a, glm::vec3 b, float radius, LayerMask mask,
                                         std::vector<Collider*>* out) const {
  if (out != nullptr) out->clear();
  // The game asks a few of these per frame; one pass over the colliders is cheap enough.
  const physics::WorldShape capsule = physics::MakeCapsuleShape(a, b, radius);
  // A collider whose step bounds (which hold its shape) stay clear of the capsule's by a
  // margin far above rounding cannot overlap it, so the exact test is left for the near
  // ones. The margin grows with the size of the coordinates, where rounding does.
  physics::Bounds reach = physics::ShapeBounds(capsule);
  const glm::vec3 magnitude = glm::max(glm::abs(reach.lo), glm::abs(reach.hi));
  const float margin = 1e-3f * (1.0f + std::max({magnitude.x, magnitude.y, magnitude.z}));
  reach.lo -= glm::vec3(margin);
  reach.hi += glm::vec3(margin);
  physics::WorldShape scratch;
  std::size_t found = 0;
  constexpr std::size_t kAhead = 4;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    if (i + kAhead < colliders_.size() && switchedOn_[i + kAhead] != 0) PINSPIRAL_PREFETCH(proxies_[i + kAhead].transform);
    if (switchedOn_[i] == 0) continue;
    const physics::WorldShape* shape = &scratch;
    if (ShapeStands(i)) {
      const Proxy& proxy = proxies_[i];
      if (!(proxy.bounds.lo.x <= reach.hi.x && reach.lo.x <= proxy.bounds.hi.x && proxy.bounds.lo.y <= reach.hi.y &&
            reach.lo.y <= proxy.bounds.hi.y && proxy.bounds.lo.z <= reach.hi.z && reach.lo.z <= proxy.bounds.hi.z))
        continue;
      shape = &proxy.shape;
    } else {
      scratch = physics::MakeWorldShape(*colliders_[i]);
    }
    Collider* collider = colliders_[i];
    if (!OnMask(*collider, mask)) continue;
    if (!physics::Overlaps(*shape, capsule)) continue;
    ++found;
    if (out != nullptr) out->push_back(collider);
  }
  return found;
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit* hit) const {
  const float length = glm::length(ray.direction);
  if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return false;
  const glm::vec3 direction = ray.direction / length;
  physics::WorldShape scratch;
  Collider* nearest = nullptr;
  float nearestDistance = maxDistance;
  glm::vec3 nearestNormal{0.0f};
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    if (switchedOn_[i] == 0) continue;
    Collider* collider = colliders_[i];
    if (!OnMask(*collider, mask)) continue;
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
    if (!physics::RayHit(ShapeNow(i, scratch), ray.origin, direction, &distance, &normal)) continue;
    // Strictly nearer, so of two at the same distance the one found first stays.
    if (distance > nearestDistance || (nearest != nullptr && distance == nearestDistance)) continue;
    nearest = collider;
    nearestDistance = distance;
    nearestNormal = normal;
  }
  if (nearest == nullptr) return false;
  if (hit != nullptr) {
    hit->collider = nearest;
    hit->distance = nearestDistance;
    hit->point = ray.origin + direction * nearestDistance;
    hit->normal = nearestNormal;
  }
  return true;
}

}  // namespace engine
