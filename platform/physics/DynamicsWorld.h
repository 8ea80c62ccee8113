#pragma once
// Bullet's dynamics world with its per-step walks cut down to the objects
// the step itself moves. Bullet walks every object a few times a step (to
// work out kinematic velocities, to refresh every bounding box, to move and
// clear the bodies it integrates); with thousands of kinematic traffic cars
// those walks, each over memory no cache holds, cost more than the step.
// Here the physics world poses kinematic bodies and scenery itself, and
// refreshes their boxes as it poses them, so the step only walks the bodies
// it integrates and the character ghosts it moves. Included by the physics
// world's own files only.
#include <vector>

#include "platform/physics/BulletTypes.h"

namespace cb::physics_world {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  void addCollisionObject(btCollisionObject* o, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* o) override;

  /// Poses a kinematic body where it now stands, at rest: the step starts
  /// from there and leaves it there.
  void poseKinematic(btRigidBody& body, const btTransform& frame);

 protected:
  /// Nothing: every kinematic body is at rest where it was posed.
  void saveKinematicState(btScalar dt) override;
  /// Refreshes the boxes of the objects the last step moved (bodies it
  /// integrates, character ghosts), in the world's order, as Bullet's walk
  /// over every active object would; the rest were refreshed when posed.
  void updateAabbs() override;

 private:
  void entered(btCollisionObject& o);
  void enteredKinematic(btRigidBody& body);
  void left(btCollisionObject& o);

  std::vector<btCollisionObject*> moving_;  // objects the step moves (neither static nor kinematic)
};

}  // namespace cb::physics_world
