#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/base/Assert.h"
#include "engine/base/Prefetch.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

constexpr std::uint32_t kTriggerFlag = 2u;
// How many of its last step's moves a mover's remembered neighbours reach ahead of it.
constexpr float kAheadSteps = 8.0f;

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
  proxy.object = &collider.gameObject();
  proxy.id = collider.id_;
  proxies_.push_back(proxy);
  changed_.push_back(1);
  live_.push_back(0);
  orderDirty_ = true;
}

void PhysicsWorld::Switched(const Collider& collider) {
  switchedOn_[collider.worldIndex_] = IsLive(collider) ? 1 : 0;
  touched_ = true;
}

void PhysicsWorld::Reshaped(const Collider& collider) {
  reshaped_[collider.worldIndex_] = 1;
  touched_ = true;
}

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
  live_[index] = live_.back();
  last->worldIndex_ = index;
  colliders_.pop_back();
  switchedOn_.pop_back();
  reshaped_.pop_back();
  proxies_.pop_back();
  changed_.pop_back();
  live_.pop_back();
  collider.world_ = nullptr;
  orderDirty_ = true;
}

void PhysicsWorld::PhysicsStep() {
  PINSPIRAL_ASSERT(!dispatching_, "a trigger callback ran a physics step");
  GatherProxies();
  // The later steps of a frame usually find nothing moved (balls move once a frame, in
  // Update); then every pair stands as it stood and nothing new can touch.
  entered_.clear();
  if (anyChanged_) FindContacts();
  Dispatch();
}

void PhysicsWorld::GatherProxies() {
  // Components are never removed, so the bodies are looked up again only when some
  // object gained one.
  const std::uint64_t componentsAdded = GameObject::ComponentsAdded();
  const bool bodiesStale = componentsAdded != componentsSeen_;
  // No transform changed, no collider joined, left, was switched or reshaped and no
  // body can be new since the last step, where every switched-on collider took part:
  // then each collider's chain version is the one its proxy holds, and the loop below
  // would find every one unchanged. Late in a long game most steps are such (the balls
  // move once a frame), and this spares them a walk up every live collider's chain.
  if (!orderDirty_ && !bodiesStale && !touched_ && settled_ && Transform::ChangeCount() == transformsSeen_) {
    SettleTravelled();
    return;
  }
  touched_ = false;
  const std::size_t count = colliders_.size();
  // A collider joined or left: every collider is taken as new.
  const bool regrouped = orderDirty_;
  orderDirty_ = false;
  componentsSeen_ = componentsAdded;

  anyChanged_ = regrouped;
  stillDirty_ = stillDirty_ || regrouped;
  if (movers_.size() != count) movers_.resize(count);
  std::fill(changed_.begin(), changed_.end(), std::uint8_t{0});
  // The loop reads the lists through plain pointers and keeps its tallies in locals: a
  // store into a byte list may alias anything, which would make every pass read the
  // lists' places again.
  const std::uint8_t* const on = switchedOn_.data();
  std::uint8_t* const live = live_.data();
  const std::uint8_t* const reshaped = reshaped_.data();
  std::uint8_t* const changedNow = changed_.data();
  Proxy* const proxies = proxies_.data();
  std::uint32_t* const movers = movers_.data();
  std::uint32_t moverCount = 0;
  std::uint32_t travelledCount = 0;
  bool anyMoverTrigger = false;
  bool anyChanged = false;
  bool unsettled = false;
  // Where nothing was regrouped and no body may be new, a collider that took part in the
  // last step may stand as it stood; otherwise each one goes the long way.
  const bool mayStand = !regrouped && !bodiesStale;
  constexpr std::size_t kAhead = 4;
  for (std::size_t i = 0; i < count; ++i) {
    // Off now and at the last step, where it was already handled as off: nothing to read
    // or do, and its proxy is not touched (the pool and the hidden maps hold most of the
    // colliders of a long game, many of them side by side, so eight such are passed over
    // with one look at each list).
    if (on[i] == 0 && live[i] == 0 && !regrouped) {
      if (i % 8 == 0 && i + 8 <= count) {
        std::uint64_t onEight = 0;
        std::uint64_t liveEight = 0;
        std::memcpy(&onEight, on + i, sizeof onEight);
        std::memcpy(&liveEight, live + i, sizeof liveEight);
        if ((onEight | liveEight) == 0) i += 7;
      }
      continue;
    }
    if (i + kAhead < count && on[i + kAhead] != 0) PINSPIRAL_PREFETCH(proxies[i + kAhead].transform);
    const Proxy& proxy = proxies[i];
    // Nothing of it changed since the last step, where it stood still: the same shape,
    // bounds and middle, no travel (its centre is where the last step left it), so the
    // step has nothing to do for it. Most colliders (pins, triggers, parked balls) and
    // the balls at the second step of a frame stand so.
    const std::uint64_t poseVersion = on[i] != 0 ? proxy.transform->WorldVersion() : 0;
    const bool unchanged =
        mayStand && on[i] != 0 && live[i] != 0 && reshaped[i] == 0 && proxy.poseVersion == poseVersion;
    if (unchanged && proxy.travelled) {
      // A mover that travelled at the last step and has not moved since (a ball at the
      // second step of a frame).
      if (!proxies[i].StandAtOwnBounds() && !GatherChanged(i, poseVersion, regrouped, bodiesStale)) {
        unsettled = true;
        continue;
      }
    } else if (mayStand && on[i] != 0 && live[i] != 0 && reshaped[i] == 0 && proxy.mover) {
      if (!unchanged) {
        // A mover that moved since the last step (a ball, at the first step after its
        // frame's move): the long way's work without its checks, as no parameter, body
        // or trigger flag can have changed.
        Proxy& moving = proxies[i];
        const bool moved = physics::UpdateWorldShape(moving.params, *moving.transform, moving.shape);
        moving.poseVersion = poseVersion;
        moving.ownBounds = physics::ShapeBounds(moving.shape);
        moving.displacement = glm::vec3(0.0f);
        if (moving.movedLastStep) moving.displacement = moving.shape.center - moving.previousCenter;
        const bool still = moving.displacement == glm::vec3(0.0f);
        moving.travelled = !still;
        moving.BoundTravel();
        const bool isLive = std::isfinite(moving.mid.x) && std::isfinite(moving.mid.y) && std::isfinite(moving.mid.z);
        live[i] = isLive ? 1 : 0;
        const bool changed = moved || !still;
        changedNow[i] = changed ? 1 : 0;
        anyChanged = anyChanged || changed;
        if (!isLive) {
          moving.movedLastStep = false;
          unsettled = true;
          continue;
        }
        moving.previousCenter = moving.shape.center;
        moving.movedLastStep = true;
      }
    } else if (!unchanged && !GatherChanged(i, poseVersion, regrouped, bodiesStale)) {
      unsettled = unsettled || on[i] != 0;
      continue;
    }
    if (proxy.mover) {
      movers[moverCount++] = static_cast<std::uint32_t>(i);
      anyMoverTrigger = anyMoverTrigger || proxy.trigger;
      travelledCount += proxy.travelled ? 1u : 0u;
    }
  }
  moverCount_ = moverCount;
  travelledCount_ = travelledCount;
  anyMoverTrigger_ = anyMoverTrigger;
  anyChanged_ = anyChanged_ || anyChanged;
  settled_ = !unsettled;
  // Nothing above changes a transform, so this is the count the chain versions were read at.
  transformsSeen_ = Transform::ChangeCount();
}

void PhysicsWorld::SettleTravelled() {
  // What the loop of GatherProxies does for a collider it finds unchanged: nothing for
  // one that stood still at the last step, and for a mover that travelled in it (a ball
  // at the second step of a frame) its shape's own bounds, or the long way when their
  // middle is not finite. Only movers travel, and the movers stay the last step's, in
  // their order, less any that drops out.
  if (anyChanged_) std::fill(changed_.begin(), changed_.end(), std::uint8_t{0});
  anyChanged_ = false;
  if (travelledCount_ == 0) return;
  std::uint32_t* const movers = movers_.data();
  std::uint32_t kept = 0;
  bool anyMoverTrigger = false;
  for (std::uint32_t k = 0; k < moverCount_; ++k) {
    const std::uint32_t i = movers[k];
    Proxy& proxy = proxies_[i];
    if (proxy.travelled && !proxy.StandAtOwnBounds() &&
        !GatherChanged(i, proxy.transform->WorldVersion(), false, false)) {
      settled_ = false;
      continue;
    }
    movers[kept++] = i;
    anyMoverTrigger = anyMoverTrigger || proxy.trigger;
  }
  moverCount_ = kept;
  anyMoverTrigger_ = anyMoverTrigger;
  travelledCount_ = 0;
}

bool PhysicsWorld::GatherChanged(std::size_t i, std::uint64_t poseVersion, bool regrouped, bool bodiesStale) {
  Proxy& proxy = proxies_[i];
  const bool wasLive = live_[i] != 0 && !regrouped;
  if (switchedOn_[i] == 0) {
    // Switched off: when it comes back its sweep starts where it stands then.
    if (wasLive && !proxy.mover) stillDirty_ = true;
    live_[i] = 0;
    proxy.movedLastStep = false;
    changed_[i] = wasLive ? 1 : 0;
    anyChanged_ = anyChanged_ || wasLive;
    return false;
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
    // The shape's own bounds, kept for the steps it stands still.
    proxy.ownBounds = physics::ShapeBounds(proxy.shape);
  }
  const bool wasStill = !proxy.travelled;
  proxy.displacement = glm::vec3(0.0f);
  if (proxy.mover && proxy.movedLastStep) proxy.displacement = proxy.shape.center - proxy.previousCenter;
  const bool still = proxy.displacement == glm::vec3(0.0f);
  proxy.travelled = !still;
  const bool changed = moved || !wasLive || proxy.mover != wasMover || proxy.trigger != wasTrigger || !still;
  // The same shape, still now and at the last step: the bounds are the very values the
  // last step found, and so is their middle.
  if (rebuilt || !wasStill || !still) proxy.BoundTravel();
  // A collider whose pose went bad (NaN, infinity) takes part in nothing.
  const glm::vec3 mid = proxy.mid;
  const bool isLive = std::isfinite(mid.x) && std::isfinite(mid.y) && std::isfinite(mid.z);
  live_[i] = isLive ? 1 : 0;
  // The grid holds the bounds and flags of the colliders that are not movers.
  if (!proxy.mover || (wasLive && !wasMover)) stillDirty_ = true;
  changed_[i] = changed ? 1 : 0;
  anyChanged_ = anyChanged_ || changed;
  if (!isLive) {
    proxy.movedLastStep = false;
    return false;
  }
  proxy.previousCenter = proxy.shape.center;
  proxy.movedLastStep = proxy.mover;
  return true;
}

void PhysicsWorld::BuildStillGrid() {
  stillDirty_ = false;
  // 0 stands for no grid in a mover's memory.
  if (++gridVersion_ == 0) {
    for (Proxy& proxy : proxies_) proxy.nearGrid = 0;
    gridVersion_ = 1;
  }
  still_.clear();
  physics::Bounds box;
  float largestEdge = 0.0f;
  for (std::size_t i = 0; i < proxies_.size(); ++i) {
    const Proxy& proxy = proxies_[i];
    if (live_[i] == 0 || proxy.mover) continue;
    if (still_.empty()) box = proxy.bounds;
    box.lo = glm::min(box.lo, proxy.bounds.lo);
    box.hi = glm::max(box.hi, proxy.bounds.hi);
    const glm::vec3 edge = proxy.bounds.hi - proxy.bounds.lo;
    largestEdge = std::max({largestEdge, edge.x, edge.y, edge.z});
    still_.push_back(StillEntry{proxy.bounds, static_cast<std::uint32_t>(i), proxy.trigger ? kTriggerFlag : 0u});
  }
  visit_ = 0;
  // Cells about as large as the largest collider, so each lies in a few cells and a
  // mover's bounds cover a few; far-flung colliders get coarser cells rather than more
  // than kMaxCells along an axis, or more cells in all than a few per entry (a scene
  // whose still colliders move would make the grid at every step).
  constexpr int kMaxCells = 32;
  const std::size_t cellLimit = 64 + 4 * still_.size();
  const glm::vec3 extent = box.hi - box.lo;
  gridOrigin_ = box.lo;
  std::size_t cells = 1;
  const float widest = std::max({extent.x, extent.y, extent.z});
  for (float edge = std::max(largestEdge, widest / static_cast<float>(kMaxCells));; edge *= 1.5f) {
    cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
      int n = 1;
      if (edge > 0.0f && extent[axis] > 0.0f && std::isfinite(extent[axis]))
        n = static_cast<int>(std::min(std::ceil(extent[axis] / edge), static_cast<float>(kMaxCells)));
      n = std::max(n, 1);
      gridCells_[axis] = n;
      cellsPerUnit_[axis] = n > 1 ? static_cast<float>(n) / extent[axis] : 0.0f;
      cells *= static_cast<std::size_t>(n);
    }
    if (cells <= cellLimit || !(edge > 0.0f) || !std::isfinite(edge)) break;
  }
  // Counted, then filled: each entry goes into every cell its bounds reach.
  cellStart_.assign(cells + 1, 0);
  auto forEachCell = [this](const physics::Bounds& bounds, auto&& visit) {
    const int x0 = CellOf(bounds.lo.x, 0), x1 = CellOf(bounds.hi.x, 0);
    const int y0 = CellOf(bounds.lo.y, 1), y1 = CellOf(bounds.hi.y, 1);
    const int z0 = CellOf(bounds.lo.z, 2), z1 = CellOf(bounds.hi.z, 2);
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          visit(static_cast<std::size_t>((z * gridCells_[1] + y) * gridCells_[0] + x));
  };
  for (const StillEntry& entry : still_) forEachCell(entry.bounds, [this](std::size_t cell) { ++cellStart_[cell + 1]; });
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.assign(cellStart_[cells], 0);
  std::vector<std::uint32_t>& fill = seen_;  // borrowed as the cursor of each cell, then cleared
  fill.assign(cells, 0);
  for (std::uint32_t e = 0; e < still_.size(); ++e)
    forEachCell(still_[e].bounds, [&](std::size_t cell) { cellItems_[cellStart_[cell] + fill[cell]++] = e; });
  seen_.assign(still_.size(), 0);
}

int PhysicsWorld::CellOf(float v, int axis) const {
  // Clamped before the cast (every step here keeps the order of the values); a live
  // collider's bounds are finite.
  const float t = (v - gridOrigin_[axis]) * cellsPerUnit_[axis];
  const float last = static_cast<float>(gridCells_[axis] - 1);
  return static_cast<int>(std::min(std::max(t, 0.0f), last));
}

namespace {

bool Meet(const physics::Bounds& a, const physics::Bounds& b) {
  return static_cast<bool>(static_cast<unsigned>(a.lo.x <= b.hi.x) & static_cast<unsigned>(b.lo.x <= a.hi.x) &
                           static_cast<unsigned>(a.lo.y <= b.hi.y) & static_cast<unsigned>(b.lo.y <= a.hi.y) &
                           static_cast<unsigned>(a.lo.z <= b.hi.z) & static_cast<unsigned>(b.lo.z <= a.hi.z));
}

bool Inside(const physics::Bounds& inner, const physics::Bounds& outer) {
  return static_cast<bool>(
      static_cast<unsigned>(outer.lo.x <= inner.lo.x) & static_cast<unsigned>(inner.hi.x <= outer.hi.x) &
      static_cast<unsigned>(outer.lo.y <= inner.lo.y) & static_cast<unsigned>(inner.hi.y <= outer.hi.y) &
      static_cast<unsigned>(outer.lo.z <= inner.lo.z) & static_cast<unsigned>(inner.hi.z <= outer.hi.z));
}

}  // namespace

template <typename Visit>
void PhysicsWorld::ForEachStillMeeting(const physics::Bounds& bounds, std::uint32_t needed, Visit&& visit) {
  if (++visit_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    visit_ = 1;
  }
  const int x0 = CellOf(bounds.lo.x, 0), x1 = CellOf(bounds.hi.x, 0);
  const int y0 = CellOf(bounds.lo.y, 1), y1 = CellOf(bounds.hi.y, 1);
  const int z0 = CellOf(bounds.lo.z, 2), z1 = CellOf(bounds.hi.z, 2);
  for (int z = z0; z <= z1; ++z)
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t cell = static_cast<std::size_t>((z * gridCells_[1] + y) * gridCells_[0] + x);
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
          const std::uint32_t e = cellItems_[k];
          // An entry in several of the cells is met once.
          if (seen_[e] == visit_) continue;
          seen_[e] = visit_;
          const StillEntry& entry = still_[e];
          if ((entry.flags & needed) == needed && Meet(bounds, entry.bounds)) visit(e);
        }
      }
}

// Broad phase: a pair needs a mover, so each mover tests the entries of the grid whose
// bounds meet its own (which cover its whole travel this step), found among its
// remembered neighbours; movers meet each other only when one is a trigger. The game
// has about a hundred colliders packed along one road, balls a ball apart and pins a
// little further, so a mover has a handful of neighbours. The pairs are those whose
// bounds meet, whatever finds them, and the contacts are reported in a fixed order.
void PhysicsWorld::FindContacts() {
  currentContacts_.Clear();
  if (stillDirty_) BuildStillGrid();
  if (!still_.empty()) {
    for (std::uint32_t k = 0; k < moverCount_; ++k) {
      const std::uint32_t m = movers_[k];
      Proxy& mover = proxies_[m];
      const physics::Bounds& bounds = mover.bounds;
      // A mover that is no trigger pairs only with triggers.
      const std::uint32_t needed = mover.trigger ? 0u : kTriggerFlag;
      const GameObject* object = mover.object;
      auto test = [&](std::uint32_t e) {
        const std::uint32_t other = still_[e].proxy;
        // Two shapes of one object never touch each other.
        if (object != proxies_[other].object) TestPair(m, other);
      };
      if (mover.nearGrid != gridVersion_ || mover.nearNeeded != needed || !Inside(bounds, mover.nearBox)) {
        // Grown by half the bounds' largest edge (which holds the step's travel) all
        // round, and ahead by eight of its last step's travels: a ball rolls on the way
        // it went, so it finds its neighbours again only every few moves, and after a
        // turn or a stop about half its own size on. Any box gives the same pairs, as
        // the remembered entries are tested against the bounds themselves.
        const glm::vec3 edge = bounds.hi - bounds.lo;
        const float margin = 0.5f * std::max({edge.x, edge.y, edge.z});
        const glm::vec3 ahead = kAheadSteps * mover.displacement;
        mover.nearBox = {bounds.lo - glm::vec3(margin) + glm::min(ahead, glm::vec3(0.0f)),
                         bounds.hi + glm::vec3(margin) + glm::max(ahead, glm::vec3(0.0f))};
        mover.nearGrid = gridVersion_;
        mover.nearNeeded = needed;
        mover.nearCount = 0;
        ForEachStillMeeting(mover.nearBox, needed, [&](std::uint32_t e) {
          if (mover.nearCount < kMaxNear) mover.near[mover.nearCount] = e;
          ++mover.nearCount;
        });
      }
      if (mover.nearCount > kMaxNear) {
        // Too crowded to remember: the grid at every step.
        ForEachStillMeeting(bounds, needed, test);
        continue;
      }
      for (std::uint32_t n = 0; n < mover.nearCount; ++n) {
        const std::uint32_t e = mover.near[n];
        if (Meet(bounds, still_[e].bounds)) test(e);
      }
    }
  }
  if (anyMoverTrigger_) {
    for (std::size_t a = 0; a < moverCount_; ++a)
      for (std::size_t b = a + 1; b < moverCount_; ++b) {
        const Proxy& p = proxies_[movers_[a]];
        const Proxy& q = proxies_[movers_[b]];
        if (!(p.trigger || q.trigger) || !Meet(p.bounds, q.bounds)) continue;
        if (p.object == q.object) continue;
        TestPair(movers_[a], movers_[b]);
      }
  }
  std::swap(previousContacts_, currentContacts_);
  // Report in a fixed order, whatever order the pairs were found in.
  std::sort(entered_.begin(), entered_.end(), [](const Entered& x, const Entered& y) { return x.key < y.key; });
}

void PhysicsWorld::TestPair(std::uint32_t firstIndex, std::uint32_t secondIndex) {
  const Proxy& first = proxies_[firstIndex];
  const Proxy& second = proxies_[secondIndex];
  const std::uint64_t key = PairKey(first.id, second.id);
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
    } else if (first.id > second.id) {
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
  return live_[index] != 0 && reshaped_[index] == 0 && proxy.poseVersion == proxy.transform->WorldVersion();
}

const physics::WorldShape& PhysicsWorld::ShapeNow(std::size_t index, physics::WorldShape& scratch) const {
  if (ShapeStands(index)) return proxies_[index].shape;
  scratch = physics::MakeWorldShape(*colliders_[index]);
  return scratch;
}

std::size_t PhysicsWorld::OverlapCapsuleUpTo(glm::vec3 a, glm::vec3 b, float radius, LayerMask mask,
                                             std::vector<Collider*>* out, std::size_t limit) const {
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
  const std::size_t count = colliders_.size();
  const std::uint8_t* const on = switchedOn_.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (on[i] == 0) {
      // Switched-off colliders lie side by side (the pool, the hidden maps): eight at a look.
      if (i % 8 == 0 && i + 8 <= count) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, on + i, sizeof eight);
        if (eight == 0) i += 7;
      }
      continue;
    }
    if (i + kAhead < count && on[i + kAhead] != 0) PINSPIRAL_PREFETCH(proxies_[i + kAhead].transform);
    // The layer first: a collider off the mask (the pins, for the queue's probe) costs
    // the query neither its transform chain nor its shape.
    Collider* collider = colliders_[i];
    if (!OnMask(*collider, mask)) continue;
    auto clear = [&reach](const physics::Bounds& bounds) {
      return !(bounds.lo.x <= reach.hi.x && reach.lo.x <= bounds.hi.x && bounds.lo.y <= reach.hi.y &&
               reach.lo.y <= bounds.hi.y && bounds.lo.z <= reach.hi.z && reach.lo.z <= bounds.hi.z);
    };
    const physics::WorldShape* shape = &scratch;
    const Proxy& proxy = proxies_[i];
    if (ShapeStands(i)) {
      if (clear(proxy.bounds)) continue;
      shape = &proxy.shape;
    } else {
      // Moved since the step (balls move after it): placed afresh, from the parameters
      // the step read when no setter ran since.
      if (live_[i] != 0 && reshaped_[i] == 0) {
        scratch = proxy.shape;
        physics::UpdateWorldShape(proxy.params, *proxy.transform, scratch);
      } else {
        scratch = physics::MakeWorldShape(*colliders_[i]);
      }
      if (clear(physics::ShapeBounds(scratch))) continue;
    }
    if (!physics::Overlaps(*shape, capsule)) continue;
    ++found;
    if (out != nullptr) out->push_back(collider);
    if (found == limit) break;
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
