/*
 * Adds six component types to the registry and a factory for the "physics" system to Engine's
 * standard ones.
 */
#include "platform/physics/Register.h"

#include "platform/core/Describe.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace cb {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<Rigidbody>("Rigidbody");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<WheelCollider>("WheelCollider");
  r.add<CharacterController>("CharacterController");
  // The lambda ignores the engine it is given; each call makes a new PhysicsWorld and passes its
  // ownership to the caller.
  Engine::addStandardSystem("physics", [](Engine&) { return std::make_unique<PhysicsWorld>(); });
}

}  // namespace cb
