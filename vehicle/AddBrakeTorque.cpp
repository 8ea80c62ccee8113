/*
 * Each physics step, presses one wheel with a fixed torque while the pedal flag is clear and the
 * vertical axis reads zero.
 */
#include "vehicle/AddBrakeTorque.h"

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/WheelCollider.h"

namespace cb {

void AddBrakeTorque::FixedUpdate() {
  if (!wheel) wheel = gameObject().GetComponent<WheelCollider>();
  // Returning leaves the wheel's current torque as it is; nothing is zeroed here.
  if (isBreakPreessMe || Input::GetAxis("Vertical") != 0.f) return;
  brakeTorque = isHandBrake ? kHandBrakeTorque : kIdleTorque;
  if (WheelCollider* w = wheel.get()) w->brakeTorque = brakeTorque;
}

void AddBrakeTorque::describe(TypeBuilder<AddBrakeTorque>& d) {
  d.field("wheel", &AddBrakeTorque::wheel, "wheel collider held by this brake");
}

}  // namespace cb
