#pragma once
// Inside the physics world: the state its parts share (PhysicsWorld.cpp keeps
// the members, PhysicsWorldStep.cpp steps and syncs, PhysicsWorldContacts.cpp
// reports contacts, PhysicsWorldQueries.cpp answers casts) and the small
// conversions they all use. Included by those files only.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/physics/BulletTypes.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/StillTree.h"

namespace cb::physics_world {

constexpr float kPoseEpsilon = 1e-5f;

inline uint64_t key(const Object& o) { return (uint64_t(o.id().index) << 32) | o.id().gen; }

struct Pose {
  Vec3 pos;
  Quat rot;
};

inline Pose worldPose(const GameObject& g) { return {g.transform().position(), g.transform().rotation()}; }

inline btTransform toBt(const Pose& p) { return btTransform(bt(p.rot), bt(p.pos)); }

/// Where a collider's shape sits in the world: its object's pose moved to the
/// (scaled) centre.
inline btTransform colliderFrame(const Collider& c, const Vec3& scale) {
  btTransform t = toBt(worldPose(c.gameObject()));
  t.setOrigin(t * bt(c.center() * scale));
  return t;
}

/// A body's Bullet frame: its object's pose moved to the centre of mass.
inline btTransform bodyFrame(const Pose& p, const Rigidbody& b) {
  return toBt(p) * btTransform(btQuaternion::getIdentity(), bt(b.centerOfMass));
}

inline bool samePose(const Vec3& a, const Quat& ar, const Vec3& b, const Quat& br) {
  return glm::length(a - b) < kPoseEpsilon && std::fabs(std::fabs(glm::dot(ar, br)) - 1.f) < kPoseEpsilon;
}

/// The collider behind a collision object and, for a body, the child shape.
inline Collider* colliderOf(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  const btCollisionShape* s = o->getCollisionShape();
  if (s && s->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(s);
    if (c->getNumChildShapes() == 0) return nullptr;
    if (childIndex < 0 || childIndex >= c->getNumChildShapes()) childIndex = 0;
    return dynamic_cast<Collider*>(ownerOf(*c->getChildShape(childIndex)));
  }
  return s ? dynamic_cast<Collider*>(ownerOf(*s)) : nullptr;
}

/// Skips pairs of two objects that never move (scenery and zones), and pairs
/// of two solids neither of which physics moves (kinematic bodies against
/// scenery or each other): neither responds and no collision is reported.
struct MovingPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    const int fa = a->getUserIndex3(), fb = b->getUserIndex3();
    if (!((fa | fb) & kMovingFlag)) return false;
    constexpr int kSolid = group::kBodies | group::kStatic;
    const bool solids = (p0->m_collisionFilterGroup & ~kSolid) == 0 && (p1->m_collisionFilterGroup & ~kSolid) == 0;
    return !solids || ((fa | fb) & kDynamicFlag);
  }
};

/// Makes a body's compound from its solid colliders and poses it
/// (PhysicsWorldStep.cpp).
void rebuildShape(Rigidbody& b);

/// Objects entering Bullet's world together (PhysicsWorldEntry.cpp): while
/// one is open, the broadphase only files new objects; when it closes, the
/// tree is rebuilt if it grew by much and each new object's pairs are found
/// in the rebuilt tree.
class EntryBatch {
 public:
  EntryBatch(btDbvtBroadphase& broadphase, btCollisionWorld& world);
  ~EntryBatch();
  EntryBatch(const EntryBatch&) = delete;
  EntryBatch& operator=(const EntryBatch&) = delete;
  /// `o` was added to the world during this batch.
  void entered(btCollisionObject& o) { entered_.push_back(&o); }

 private:
  btDbvtBroadphase& broadphase_;
  btCollisionWorld& world_;
  bool wasDeferred_;
  std::vector<btCollisionObject*> entered_;
};

struct TriggerPair {
  Ref<Collider> a, b;  // a is a trigger
};

using PairKey = std::pair<uint64_t, uint64_t>;

struct KeyedTrigger {
  PairKey key;
  TriggerPair pair;
  bool operator<(const KeyedTrigger& o) const { return key < o.key; }
};

struct ContactInfo {
  PairKey key;
  Ref<Collider> a, b;
  Vec3 point, normalOnB;
  bool operator<(const ContactInfo& o) const { return key < o.key; }
};

/// A collider with its own collision object (scenery, a trigger).
struct Standalone {
  Collider* collider;
  Transform* transform;
  btCollisionObject* object;
};

/// A transform the world watches, with the colliders of its object that
/// have their own collision object and the body on it, if any; a free entry
/// has no transform.
struct WatchedTransform {
  Transform* transform = nullptr;
  std::vector<Collider*> colliders;
  Rigidbody* body = nullptr;
  uint32_t bodySlot = 0;  // the body's place in the world's list of bodies
};

/// Asks for the cache line at `p` ahead of its use: the syncs walk
/// thousands of bodies whose parts lie all over memory.
inline void prefetch(const void* p) { __builtin_prefetch(p); }

/// One bit per place in the world's list of bodies: the ones a sync looks at.
class SlotMarks {
 public:
  void set(size_t i) {
    if (i / 64 >= words_.size()) words_.resize(i / 64 + 1, 0);
    words_[i / 64] |= uint64_t{1} << (i % 64);
  }
  uint64_t word(size_t w) const { return w < words_.size() ? words_[w] : 0; }
  size_t words() const { return words_.size(); }
  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  /// Place `i` leaves the list: the marks above it move down one.
  void erase(size_t i);
  /// Calls `visit(i)` for each marked place, in order.
  template <class F>
  void forEach(F&& visit) const {
    for (size_t w = 0; w < words_.size(); ++w)
      for (uint64_t bits = words_[w]; bits; bits &= bits - 1) visit(w * 64 + std::countr_zero(bits));
  }

 private:
  std::vector<uint64_t> words_;
};

/// Takes a body's vehicle out of the world; it stays built.
inline void parkVehicle(Rigidbody::State& st, btDynamicsWorld& world) {
  if (st.vehicle && st.vehicleInWorld) world.removeAction(st.vehicle.get());
  st.vehicleInWorld = false;
}

/// Takes a body's vehicle out of the world and drops it with its wheel rays.
inline void dropVehicle(Rigidbody::State& st, btDynamicsWorld& world) {
  parkVehicle(st, world);
  st.vehicle.reset();
  st.raycaster.reset();
}

}  // namespace cb::physics_world

namespace cb {

/// How far ahead, in halves of its own size, a moving object's broadphase
/// box reaches in the direction it moves: the box is filed again in the
/// tree (and its pairs searched again) when the object leaves it.
inline constexpr btScalar kBroadphaseLead = btScalar(0.5);

struct PhysicsWorld::Impl final : TransformWatcher {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  physics_world::Broadphase broadphase;
  physics_world::StillTree still;  // the fixed set's solids, for ray casts
  bool useStill = true;
  btSequentialImpulseConstraintSolver solver;
  btGhostPairCallback ghostPairs;  // kept for the world's lifetime (character sweeps)
  physics_world::MovingPairFilter filter;
  std::unique_ptr<physics_world::DynamicsWorld> world;

  // Scenery and triggers with their own object. Raw pointers: a collider
  // leaves this list (remove) before it is destroyed.
  std::vector<physics_world::Standalone> standalone;
  // The transforms of those colliders, and the entries of the ones that
  // moved since the last sync (each once): the sync looks at these only.
  std::vector<physics_world::WatchedTransform> watched;
  std::vector<uint32_t> freeWatched;
  std::vector<uint32_t> moved;
  // Colliders whose shape fields changed since the last sync (each once).
  std::vector<Ref<Collider>> changedShapes;
  uint64_t colliderVisits = 0;
  std::vector<Ref<Rigidbody>> bodies;
  // The bodies a sync looks at: moved since the last one (their transform
  // or one above it), or with a shape to build or wheels to mount. The
  // rest are where Bullet has them.
  physics_world::SlotMarks movedBodies, shapeBodies;
  std::vector<uint32_t> visits;  // the marked places, reused by each sync
  // The bodies the step moves or turns the wheels of (not kinematic, or
  // with wheels), made again from `bodies` when one enters, leaves or
  // changes.
  std::vector<Rigidbody*> stepped;
  bool steppedStale = true;
  std::vector<Ref<CharacterController>> characters;
  // Last step's trigger overlaps and solid contacts, sorted by pair key;
  // the "now" lists are this step's, kept to reuse their memory.
  std::vector<physics_world::KeyedTrigger> triggers, nowTriggers, triggersBefore;
  std::vector<physics_world::ContactInfo> contacts, contactsBefore, nowContacts;
  std::vector<Ref<Collider>> again;  // colliders to make again, reused by refreshShapes
  /// Bullet holds every pose and shape as of now: queries need no sync until
  /// the next phase of the frame (or a change to the world's contents).
  bool querySynced = false;
  int syncs = 0;

  uint64_t bodyVisits = 0;

  /// The body's compound is to be made again at the next sync.
  void markShape(Rigidbody& b) {
    Rigidbody::State& st = b.state();
    st.shapeDirty = true;
    if (st.inWorld) shapeBodies.set(st.slot);
  }
  /// The next sync looks at the body (its wheels changed).
  void markBody(Rigidbody& b) {
    if (b.state().inWorld) movedBodies.set(b.state().slot);
  }

  void transformMoved(Transform&, uint32_t slot) override { moved.push_back(slot); }
  void transformGone(Transform&, uint32_t slot) override {
    watched[slot] = {};
    freeWatched.push_back(slot);
  }

  Impl() {
    world = std::make_unique<physics_world::DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    world->setForceUpdateAllAabbs(false);
    broadphase.setVelocityPrediction(kBroadphaseLead);
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }
};


}  // namespace cb
