#include "platform/physics/DynamicsWorld.h"

#include <algorithm>

namespace cb::physics_world {

void DynamicsWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  if (body->isKinematicObject()) enteredKinematic(*body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  if (body->isKinematicObject()) enteredKinematic(*body);
}

void DynamicsWorld::enteredKinematic(btRigidBody& body) {
  // Bullet lists every body that is not static for its integration walks; a
  // kinematic one does nothing in them (it is neither integrated, nor pulled
  // by gravity, nor put to sleep) and leaves the list again.
  const int n = m_nonStaticRigidBodies.size();
  if (n > 0 && m_nonStaticRigidBodies[n - 1] == &body)
    m_nonStaticRigidBodies.pop_back();
  else
    m_nonStaticRigidBodies.remove(&body);
  // At rest where it stands (saveKinematicState).
  const btVector3 zero(0, 0, 0);
  body.setLinearVelocity(zero);
  body.setAngularVelocity(zero);
  body.setInterpolationLinearVelocity(zero);
  body.setInterpolationAngularVelocity(zero);
  body.setInterpolationWorldTransform(body.getWorldTransform());
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  // Bullet's removal leaves the collision world without passing through
  // removeCollisionObject.
  btDiscreteDynamicsWorld::removeRigidBody(body);
  left(*body);
}

void DynamicsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  entered(*o);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* o) {
  if (btRigidBody* body = btRigidBody::upcast(o)) {
    removeRigidBody(body);
    return;
  }
  btDiscreteDynamicsWorld::removeCollisionObject(o);
  left(*o);
}

void DynamicsWorld::entered(btCollisionObject& o) {
  if (!o.isStaticOrKinematicObject() && std::find(moving_.begin(), moving_.end(), &o) == moving_.end())
    moving_.push_back(&o);
}

void DynamicsWorld::left(btCollisionObject& o) { std::erase(moving_, &o); }

void DynamicsWorld::poseKinematic(btRigidBody& body, const btTransform& frame) {
  body.setWorldTransform(frame);
  body.setInterpolationWorldTransform(frame);
}

void DynamicsWorld::saveKinematicState(btScalar) {
  // Bullet works out each kinematic body's velocity from the pose it had at
  // the last step to the pose it has now. The physics world poses a
  // kinematic body at rest where its transform is, both poses the same
  // (poseKinematic): the velocity is zero, which is what the body keeps.
}

void DynamicsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // The world's order, which removals shuffle: boxes refreshed in another
  // order would file the broadphase's pairs in another order.
  std::sort(moving_.begin(), moving_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  for (btCollisionObject* o : moving_)
    if (o->isActive()) updateSingleAabb(o);
}

}  // namespace cb::physics_world
