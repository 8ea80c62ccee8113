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
// or on a convex shape does not hit that shape.
//
// With the world's still tree (StillTree.h), a cast that cannot hit triggers
// meets the fixed set's solids through that tree instead of Bullet's
// fixed-set tree. The nearest hit is the same whatever the order the
// candidates come in; only between two at exactly the same distance does the
// order decide, so when the nearest the tree gave ties with another of its
// candidates, the cast is answered again by the plain walk. Included by the
// physics .cpp files only.
#include "platform/physics/BulletTypes.h"

namespace cb::physics_world {

class StillTree;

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
/// The same answer, with the fixed set's solids met through `still` (the
/// tree of `broadphase`'s fixed set as it stands).
bool closestRayHit(const btDbvtBroadphase& broadphase, const StillTree& still, const btVector3& from,
                   const btVector3& to, const RayFilter& filter, RayHit& hit);

}  // namespace cb::physics_world
