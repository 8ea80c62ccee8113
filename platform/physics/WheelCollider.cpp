/*
 * Keeps a wheel registered with the current PhysicsWorld while the component is enabled, and works
 * out the wheel's pose from state private to the class. With no current world, enabling and
 * disabling do nothing.
 */
#include "platform/physics/WheelCollider.h"

#include "platform/core/Describe.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

void WheelCollider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void WheelCollider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->remove(*this);
}

Rigidbody* WheelCollider::attachedRigidbody() const { return body_.get(); }

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  // Until the wheel has an index in a vehicle, its centre is taken at full spring travel: a
  // distance of 0.3 puts it 0.3 units below the object along its own up axis.
  position = index_ >= 0 ? centre_ : transform().position() - transform().up() * suspensionDistance;
  const Quat body = body_ ? body_->transform().rotation() : transform().rotation();
  rotation = body * turn();
}

Quat WheelCollider::turn() const {
  // The right-hand factor acts first: spin about the axle, then steer. Swapped, the steering axis
  // would tumble with the rolling wheel.
  return glm::angleAxis(steerAngle * kDeg2Rad, vec::up) * glm::angleAxis(spin_ * kDeg2Rad, vec::right);
}

void WheelCollider::describe(TypeBuilder<WheelCollider>& d) {
  d.field("radius", &WheelCollider::radius, "units");
  d.field("suspensionDistance", &WheelCollider::suspensionDistance, "spring travel, units");
  d.field("suspensionStiffness", &WheelCollider::suspensionStiffness, "N/m per kg of the body");
  d.field("suspensionDamping", &WheelCollider::suspensionDamping, "N·s/m per kg of the body");
  d.field("frictionSlip", &WheelCollider::frictionSlip, "tyre grip, friction per unit load");
  d.field("rollInfluence", &WheelCollider::rollInfluence, "0..1, low resists rolling over");
  d.field("wheelModel", &WheelCollider::wheelModel, "mesh object turned with the wheel");
  d.field("motorTorque", &WheelCollider::motorTorque, "N·m");
  d.field("brakeTorque", &WheelCollider::brakeTorque, "N·m");
  d.field("steerAngle", &WheelCollider::steerAngle, "degrees, positive right");
}

}  // namespace cb
