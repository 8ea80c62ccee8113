/*
 * Forwards static physics queries and settings to the current physics world, with a fallback for
 * when there is none.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

bool Physics::Raycast(const Vec3& o, const Vec3& d, RaycastHit& hit, float maxDistance, int layerMask) {
  PhysicsWorld* w = PhysicsWorld::current();
  // Without a world this counts as a miss and `hit` is left untouched.
  return w && w->raycast(o, d, maxDistance, layerMask, &hit);
}

bool Physics::Raycast(const Vec3& o, const Vec3& d, float maxDistance, int layerMask) {
  PhysicsWorld* w = PhysicsWorld::current();
  // The null result pointer asks only whether something is hit.
  return w && w->raycast(o, d, maxDistance, layerMask, nullptr);
}

bool Physics::SphereCast(const Vec3& o, float radius, const Vec3& d, RaycastHit& hit, float maxDistance,
                         int layerMask) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w && w->sphereCast(o, radius, d, maxDistance, layerMask, &hit);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->sync();
}

Vec3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::current();
  // The fallback is a constant, so it does not reflect an earlier setGravity().
  return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) {
  // With no world running the value is dropped, not kept for the next one.
  if (PhysicsWorld* w = PhysicsWorld::current()) w->setGravity(g);
}

}  // namespace cb
