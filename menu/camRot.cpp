/*
 * Swings the camera around a target by the horizontal distance dragged since the previous frame.
 * Each press decides once, from where it begins, whether it is a drag.
 */
#include "menu/camRot.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace cb {

void camRot::Update() {
  const bool held = Input::GetMouseButton(0);
  const Vec2 at = Input::mousePosition();
  if (!held) {
    dragging_ = false;
    return;
  }
  if (Input::GetMouseButtonDown(0)) {
    const auto* ui = Engine::get().system<UiSystem>();
    dragging_ = !(ui && ui->raycast(at));
    // Starting from the press point keeps the first step from jumping.
    last_ = at;
    return;
  }
  if (!dragging_ || !target) return;
  // Pixels to radians: 100 pixels at 0.25 degrees each are 25 degrees, about 0.436.
  const float yaw = (at.x - last_.x) * degreesPerPixel * 3.14159265f / 180.f;
  last_ = at;
  const Vec3 c = target->transform().position();
  Vec3 off = transform().position() - c;
  const float cs = std::cos(yaw), sn = std::sin(yaw);
  // A turn about the vertical axis: height and horizontal distance stay the same.
  off = {off.x * cs + off.z * sn, off.y, -off.x * sn + off.z * cs};
  transform().setPosition(c + off);
  transform().LookAt(c);
}

void camRot::describe(TypeBuilder<camRot>& d) {
  d.field("target", &camRot::target, "what the camera circles");
  d.field("degreesPerPixel", &camRot::degreesPerPixel, "orbit per pixel dragged");
}

}  // namespace cb
