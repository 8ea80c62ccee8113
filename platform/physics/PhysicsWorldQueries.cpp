/*
 * Answers ray casts, wheel rays and sphere sweeps against the physics world. A public cast rejects
 * a useless direction or length, syncs Bullet with the transforms if needed, then turns the
 * distance into a segment. Hits come back as fractions of that segment and are scaled to units at
 * the end. The normal ray cast and the wheels walk the broadphase and the still tree with a filter
 * that accepts or refuses objects, while the other casts use Bullet's own tests with a callback
 * that keeps the nearest hit.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RayQuery.h"

namespace cb {

using namespace physics_world;

namespace {

/// How far an "unlimited" query reaches, units.
constexpr float kFarthest = 100000.f;

// A mask of -1 passes even a layer outside 0 to 31. Other masks need the range check first,
// because shifting by such a layer would be undefined. Layer 3 passes mask 8 (1 << 3) but not mask
// 4.
bool layerOk(const Collider* c, int mask) {
  const int layer = c->gameObject().layer;
  return mask == -1 || (layer >= 0 && layer < 32 && (mask & (1 << layer)));
}

/// What ray and sphere casts may hit: solid colliders on the asked layers.
bool queryHits(const Collider* c, int mask) { return c && !c->isTrigger() && layerOk(c, mask); }

/// Casts collide with everything solid and with characters.
template <class Callback>
void asQuery(Callback& cb) {
  // Bullet matches group against mask in both directions, so an object's own mask must also admit
  // kQuery. Layers are tested later, per hit.
  cb.m_collisionFilterGroup = group::kQuery;
  cb.m_collisionFilterMask = group::kBodies | group::kStatic | group::kCharacters;
}

struct ClosestSolidRay : btCollisionWorld::RayResultCallback {
  int layerMask;
  Collider* collider = nullptr;
  btVector3 normal, point;
  btVector3 from, to;
  ClosestSolidRay(const btVector3& f, const btVector3& t, int mask) : layerMask(mask), from(f), to(t) {
    asQuery(*this);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound, Bullet passes the child's index in m_triangleIndex. With -1, colliderOf
    // falls back to the first child.
    Collider* c = colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    // Returning the old fraction leaves the ray at its present length, so a refused trigger or
    // layer does not hide what lies behind it.
    if (!queryHits(c, layerMask)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    // A local normal needs only the object's rotation, not its position.
    normal = normalInWorld ? r.m_hitNormalLocal
                           : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point.setInterpolate3(from, to, r.m_hitFraction);
    return r.m_hitFraction;
  }
};

struct ClosestSolidSweep : btCollisionWorld::ConvexResultCallback {
  int layerMask;
  Collider* collider = nullptr;
  btVector3 normal, point;
  explicit ClosestSolidSweep(int mask) : layerMask(mask) { asQuery(*this); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    Collider* c = colliderOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!queryHits(c, layerMask)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, Bullet gives this point in world space. It is where the surfaces touch,
    // not the sphere's centre, so it is not interpolated along the path as a ray's point is.
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

/// What a wheel may stand on: a body or the static city that responds to
/// contact, not the vehicle itself.
struct SolidNotSelf final : RayFilter {
  const btCollisionObject* self;
  explicit SolidNotSelf(const btCollisionObject* s) : self(s) {
    group = group::kQuery;
    mask = group::kBodies | group::kStatic;
  }
  bool accepts(const btCollisionObject& o, int) const override { return &o != self && o.hasContactResponse(); }
};

/// What ray casts may hit, for the fast walk: the same groups as asQuery,
/// then a solid collider on the asked layers.
struct SolidOnLayers final : RayFilter {
  int layerMask;
  mutable Collider* collider = nullptr;  // of the last hit let through: the nearest, once the walk ends
  explicit SolidOnLayers(int mask) : layerMask(mask) {
    group = group::kQuery;
    // The parameter hides the inherited mask, so without this-> the assignment would change only
    // the parameter.
    this->mask = group::kBodies | group::kStatic | group::kCharacters;
  }
  // The caller reads `collider` after the walk, so a refused object must leave it as it was.
  bool accepts(const btCollisionObject& o, int child) const override {
    Collider* c = colliderOf(&o, child);
    if (!queryHits(c, layerMask)) return false;
    collider = c;
    return true;
  }
};

/// How far a cast of `maxDistance` reaches, units.
float reachOf(float maxDistance) { return std::isfinite(maxDistance) ? std::min(maxDistance, kFarthest) : kFarthest; }

/// Fills `hit` (when asked) from a cast's closest result over `reach`.
template <class Callback>
bool report(const Callback& cb, float reach, RaycastHit* hit) {
  if (!cb.collider) return false;
  if (hit) {
    hit->collider = cb.collider;
    hit->rigidbody = cb.collider->attachedRigidbody();
    hit->point = glmv(cb.point);
    hit->normal = glm::normalize(glmv(cb.normal));
    // For a sweep this is how far the sphere's centre travelled, not the distance to the touch
    // point: fraction 0.25 over a reach of 20 gives 5.
    hit->distance = cb.m_closestHitFraction * reach;
  }
  return true;
}

}  // namespace

// Does not sync, since the vehicle casts its wheel rays while the world is stepping. Null tells
// the vehicle that the wheel touches nothing, and `result` is then left untouched.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  const SolidNotSelf filter(self_);
  RayHit nearest;
  if (!closestRayHit(broadphase_, still_.of(broadphase_), from, to, filter, nearest)) return nullptr;
  result.m_hitPointInWorld.setInterpolate3(from, to, nearest.fraction);
  result.m_hitNormalInWorld = nearest.normal;
  result.m_distFraction = nearest.fraction;
  return const_cast<btCollisionObject*>(nearest.object);
}

// Leaves `hit` untouched on a miss. The direction may have any length but zero.
bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, RaycastHit* hit) {
  const float len = glm::length(dir);
  // Written as a negated comparison so that a NaN distance is refused too. Infinity passes and is
  // capped by reachOf.
  if (len <= 0.f || !(maxDistance > 0.f)) return false;
  syncForQuery();
  const float reach = reachOf(maxDistance);
  // Dividing by the length makes the reach independent of it: direction (0, 0, 2) with distance 10
  // ends 10 units away, not 20.
  const btVector3 from = bt(origin), to = bt(origin + dir / len * reach);
  SolidOnLayers filter(layerMask);
  RayHit nearest;
  const bool got = impl_->useStill
                       ? closestRayHit(impl_->broadphase, impl_->still.of(impl_->broadphase), from, to, filter, nearest)
                       : closestRayHit(impl_->broadphase, from, to, filter, nearest);
  if (!got) return false;
  if (hit) {
    // Never null here, because the filter accepts a hit only after finding its collider.
    hit->collider = filter.collider;
    hit->rigidbody = filter.collider->attachedRigidbody();
    btVector3 point;
    point.setInterpolate3(from, to, nearest.fraction);
    hit->point = glmv(point);
    hit->normal = glm::normalize(glmv(nearest.normal));
    hit->distance = nearest.fraction * reach;
  }
  return true;
}

// Affects raycast only; wheel rays keep using the still tree.
void PhysicsWorld::setStillTree(bool on) { impl_->useStill = on; }

uint64_t PhysicsWorld::stillTreeBuilds() const { return impl_->still.builds(); }

bool PhysicsWorld::bulletRaycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask,
                                 RaycastHit* hit) {
  const float len = glm::length(dir);
  if (len <= 0.f || !(maxDistance > 0.f)) return false;
  syncForQuery();
  const float reach = reachOf(maxDistance);
  const btVector3 from = bt(origin), to = bt(origin + dir / len * reach);
  ClosestSolidRay cb(from, to, layerMask);
  // Goes through Bullet's own ray test, whatever setStillTree was given.
  impl_->world->rayTest(from, to, cb);
  return report(cb, reach, hit);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, int layerMask,
                              RaycastHit* hit) {
  const float len = glm::length(dir);
  if (len <= 0.f || !(maxDistance > 0.f) || !(radius > 0.f)) return false;
  syncForQuery();
  const float reach = reachOf(maxDistance);
  btSphereShape sphere(radius);
  // Both ends share the identity rotation, so the sphere slides without turning.
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + dir / len * reach));
  ClosestSolidSweep cb(layerMask);
  impl_->world->convexSweepTest(&sphere, from, to, cb);
  return report(cb, reach, hit);
}

}  // namespace cb
