/*
 * Two followers that overwrite their own local angles every frame from a source elsewhere, so
 * nothing accumulates.
 */
#include "vehicle/WheelParts.h"

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "session/omni.h"

namespace cb {

void steering::Update() {
  if (Time::timeScale() != 1.f) return;  // paused or slowed: keep the last angle
  const Vec3 e = transform().localEulerAngles();
  // Only z is replaced; x and y keep the wheel's tilt in the cab.
  transform().setLocalEulerAngles(Vec3(e.x, e.y, omni::steer_angle));
}

void steering::describe(TypeBuilder<steering>&) {}

void WheelRotation::Update() {
  GameObject* w = wheelRotation_.get();
  // The angle comes from the parent, so a wheel without one is left alone.
  if (!w || !w->parent()) return;
  const Vec3 e = eulerFromQuat(w->parent()->transform().localRotation());
  transform().setLocalEulerAngles(Vec3(e.x, 0, 0));
}

void WheelRotation::describe(TypeBuilder<WheelRotation>& d) {
  d.field("wheelRotation_", &WheelRotation::wheelRotation_, "a wheel whose parent's spin is copied");
}

}  // namespace cb
