#pragma once
// Bullet-side state of the physics components. Only the physics .cpp files
// include this (the game never sees Bullet headers).
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace cb {

namespace physics_world {
class Broadphase;
class StillTree;
}  // namespace physics_world

// Collision groups. Queries (ray and sphere casts, wheel rays) use kQuery and
// never ask for triggers (a trigger slab on the road must not carry wheels).
namespace group {
inline constexpr int kBodies = 1;
inline constexpr int kStatic = 2;
inline constexpr int kTriggers = 4;
inline constexpr int kCharacters = 8;
inline constexpr int kQuery = 16;
}  // namespace group

/// Flag in btCollisionObject::userIndex3: the object can move (bodies,
/// characters, triggers riding on a body). Two still objects never pair.
inline constexpr int kMovingFlag = 1;
/// Flag in btCollisionObject::userIndex3: a body that physics moves (not
/// kinematic). Two solids of which neither is one never pair: nothing
/// pushes either and no collision is reported (kinematic traffic against
/// the static city).
inline constexpr int kDynamicFlag = 2;

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 glmv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat glmq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// Stores an engine object's handle in a shape or collision object.
template <class T>
void tagWith(T& target, const Object& owner) {
  target.setUserIndex(static_cast<int>(owner.id().index));
  target.setUserIndex2(static_cast<int>(owner.id().gen));
}
template <class T>
Object* ownerOf(const T& target) {
  if (target.getUserIndex() <= 0) return nullptr;
  return Object::resolve(
      ObjectId{static_cast<uint32_t>(target.getUserIndex()), static_cast<uint32_t>(target.getUserIndex2())});
}

/// Wheel rays that ignore triggers, characters and the vehicle's own body.
/// They walk the world's broadphase trees as Bullet's rayTest does but meet
/// boxes in closed form (the physics world's ray walk): Bullet's iterative
/// cast stops anywhere within a shape's collision margin of its face, so on
/// the city's 1 m ground box (4 cm margin) the wheels stood on a surface
/// jumping between 0 and 6 cm above the 2 cm road slabs. The still scenery
/// they meet through the world's still tree (StillTree.h), as ray casts do.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(const physics_world::Broadphase& b, physics_world::StillTree& still, const btCollisionObject* self)
      : broadphase_(b), still_(still), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  const physics_world::Broadphase& broadphase_;
  physics_world::StillTree& still_;
  const btCollisionObject* self_;
};

struct Rigidbody::State {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRaycastVehicle::btVehicleTuning tuning;
  std::vector<Ref<WheelCollider>> wheels;
  std::vector<Ref<Collider>> parts;  // the solid colliders in the compound, as last built
  class PhysicsWorld* world = nullptr;
  bool inWorld = false;
  bool vehicleInWorld = false;
  bool shapeDirty = true;
  bool wheelsDirty = false;
  Vec3 lastPos{0, 0, 0};
  Quat lastRot{1, 0, 0, 0};
  uint64_t poseStamp = 0;  // the transform's world stamp when lastPos / lastRot were taken
  btVector3 inertia{1, 1, 1};
  uint32_t slot = 0;        // its place in the world's list of bodies
  uint32_t watchSlot = ~0u;  // its transform's entry among the world's watched transforms
};

struct CharacterController::State {
  std::unique_ptr<btPairCachingGhostObject> ghost;
  std::unique_ptr<btKinematicCharacterController> controller;
  class PhysicsWorld* world = nullptr;
  Vec3 lastPos{0, 0, 0};
};

}  // namespace cb
