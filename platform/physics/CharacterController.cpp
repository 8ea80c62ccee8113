/*
 * Sizes a walking capsule and hands its horizontal speed to a Bullet character controller, which
 * does the moving when the physics world steps.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletTypes.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

// Half the default height of 1.8, so the capsule's lower end is at the origin. No world holds the
// collider yet, so the setter only stores the value.
CharacterController::CharacterController() : st_(std::make_unique<State>()) { setCenter(Vec3(0, 0.9f, 0)); }

CharacterController::~CharacterController() = default;

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const Vec3&) const {
  const float r = std::max(0.01f, radius);
  // Bullet measures a capsule between its two sphere centres: 1.8 high with radius 0.3 gives 1.2.
  // A height under two radii gives 0, a plain sphere.
  return std::make_unique<btCapsuleShape>(r, std::max(0.f, height - 2 * r));
}

bool CharacterController::SimpleMove(const Vec3& speed) {
  if (!st_->controller) return false;
  // The velocity lapses after this frame's time, so walking on takes a call every frame.
  st_->controller->setVelocityForTimeInterval(btVector3(speed.x, 0, speed.z), Time::deltaTime());
  return isGrounded();
}

bool CharacterController::isGrounded() const { return st_->controller && st_->controller->onGround(); }

void CharacterController::describe(TypeBuilder<CharacterController>& d) {
  d.field("radius", &CharacterController::radius, "units");
  d.field("height", &CharacterController::height, "units");
  d.property("center", &CharacterController::center, &CharacterController::setCenter, "capsule centre above the origin, units");
  d.field("stepOffset", &CharacterController::stepOffset, "highest step climbed, units");
}

}  // namespace cb
