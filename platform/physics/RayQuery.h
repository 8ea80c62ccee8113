#pragma once
// The closest hit of a ray, found as Bullet's rayTest finds it but cheaply.
// The walk is Bullet's: both broadphase trees, set 0 then set 1, each node's
// second child before its first, a compound's children by its own tree, and
// a hit replaces the one so far only when strictly nearer; so the same
// candidates meet in the same order and ties go the same way. What differs is
// the test of a candidate: boxes, spheres and capsules (alone or as children
// of a body's compound) are met in closed form instead of by Bullet's
// iterative convex cast of a point, and the walk stops descending into
// nodes that lie past the nearest hit so far. Any other shape goes to
// Bullet's own single-object ray test. Like Bullet's, a ray that starts inside
// or on a convex shape does not hit that shape. Included by the physics
// .cpp files and the bench's bare Bullet world only.
#include "platform/physics/BulletTypes.h"

namespace cb::physics_world {

struct RayHit {
  const btCollisionObject* object = nullptr;
  int child = -1;               ///< the compound child hit; -1 for a lone shape
  btScalar fraction = 1;        ///< along from -> to
  btVector3 normal{0, 0, 0};    ///< world, unit
};

/// Which candidates a ray may hit.
class RayFilter {
 public:
  /// Bullet's collision filter of the query (group and mask, as its callbacks have them).
  int group = 0, mask = 0;
  /// Whether a hit on `object` (child `child` of its compound, -1 for a lone shape) counts.
  virtual bool accepts(const btCollisionObject& object, int child) const = 0;

 protected:
  ~RayFilter() = default;
};

/// The nearest hit along from -> to (fractions in [0, 1)) that `filter`
/// lets through, into `hit`; false when there is none.
bool closestRayHit(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                   const RayFilter& filter, RayHit& hit);

}  // namespace cb::physics_world
