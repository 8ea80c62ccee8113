#pragma once
// The physics of the running scene: one Bullet dynamics world, stepped in the
// engine's fixed steps right after FixedUpdate. Each step:
//   1. remake shapes whose collider fields changed; rebuild bodies and
//      vehicles whose colliders or wheels changed
//   2. push moved transforms (kinematic bodies, teleports, triggers, scenery):
//      the world watches the transforms of its scenery and triggers and
//      looks only at those that moved (or had a parent move) since the last
//      sync, and at the colliders whose setters were called
//   3. apply wheel torques and steering, step Bullet by the fixed step
//   4. write the bodies' poses back to their transforms, update the wheels
//   5. diff this step's overlaps and contacts against the last step's and
//      dispatch trigger enter / stay / exit and collision enter
// Callbacks run after the step, so a receiver may move, disable or destroy
// anything. Objects leave the world when their components are disabled or
// destroyed; the world itself is emptied and rebuilt between scenes.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

class btCollisionShape;

namespace cb {

class Collider;
class Rigidbody;
class WheelCollider;
class CharacterController;
struct RaycastHit;

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The running engine's world (every engine gets one); null without an engine.
  static PhysicsWorld* current();
  /// Whether scenery and zones that have no body sleep in Bullet (their
  /// bounds left alone each step; the sync moves them when their transform
  /// moves). Benchmarks that build a bare Bullet world mirror it.
  static constexpr bool sceneryAsleep = true;

  int order() const override { return system_order::kPhysics; }
  void fixedStep(float dt) override;
  void sceneUnloading() override;
  void sceneLoaded() override;

  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& b);
  void remove(Rigidbody& b);
  void add(WheelCollider& w);
  void remove(WheelCollider& w);
  void add(CharacterController& c);
  void remove(CharacterController& c);
  /// The body's mass, damping, gravity or constraints changed.
  void bodyChanged(Rigidbody& b);

  bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, RaycastHit* hit);
  /// The same query answered by Bullet's own rayTest (its convex cast of a
  /// point against every candidate): the slow reference that raycast is
  /// tested and measured against.
  bool bulletRaycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, RaycastHit* hit);
  /// Whether ray casts meet the still scenery through the world's compact
  /// tree of it (the default) or through Bullet's own tree of its fixed set:
  /// the answers are the same (tests and benchmarks compare the two).
  void setStillTree(bool on);
  /// Times the tree of the still scenery was made: at the first cast after
  /// the still solids changed (tests).
  uint64_t stillTreeBuilds() const;
  bool sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, int layerMask,
                  RaycastHit* hit);
  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  /// Brings Bullet up to date with the scene without stepping: poses of
  /// everything moved by hand and shapes whose fields changed.
  void sync();
  /// Ray and sphere casts sync once per phase of the frame, not once per
  /// query: the first query after the physics step's callbacks, after
  /// LateUpdate, after the frame's end or after a change to the world's
  /// contents syncs, later ones in the same phase see the scene as that sync
  /// left it. So n traffic cars sensing ahead in their Update cost O(n), not
  /// O(n²); a car moved earlier in the same Update is seen where it stood at
  /// the first query. Physics::SyncTransforms() forces a sync.
  void syncForQuery();
  /// Full syncs so far (diagnostics and tests).
  int syncCount() const;
  /// Colliders the syncs so far have looked at one by one (tests): a sync
  /// looks only at those whose transform, or one above it, moved.
  uint64_t colliderVisits() const;
  /// Bodies the syncs so far have looked at one by one (tests): a sync looks
  /// only at those that moved, or whose shape or wheels changed.
  uint64_t bodyVisits() const;
  /// A collider's shape fields changed (Collider's setters).
  void shapeChanged(Collider& c);
  void afterUpdate() override;
  void endFrame() override;

  /// Hands a body's child shape to its collider, which keeps it alive.
  static void adoptShape(Collider& c, std::unique_ptr<btCollisionShape> s);
  /// Notes the fields a collider's new shape was made from.
  static void recordShapeKey(Collider& c);

  static void setWheelIndex(WheelCollider& w, int i);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void dispatchContacts();
  void refreshShapes();
  void noteChangedShapes();
  void poseMoved();
  void watchPose(Collider& c);
  void unwatchPose(Collider& c);
  void watchBody(Rigidbody& b);
  void unwatchBody(Rigidbody& b);
  /// The watched-transform entry of `t`, made if it has none.
  uint32_t watchSlot(Transform& t);
  void freeWatchSlot(uint32_t slot);
  /// Builds the bodies whose shapes changed and puts them into Bullet in one
  /// batch (PhysicsWorldEntry.cpp).
  void buildBodies();
  std::unique_ptr<Impl> impl_;
};

}  // namespace cb
