/*
 * Applies the phone's orientation to a first-person view and passes shots on to another object.
 * Datagrams set angle_, which Update applies each frame without smoothing. The two helpers in
 * remote also serve GyroGolf.
 */
#include "remote/GyroHandler.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Describe.h"
#include "remote/ProfileDecoding.h"

namespace cb {

namespace remote {
void resetHeading(GameObject* parent, GameObject* cam, const Transform& own) {
  if (!parent) return;
  const float camYaw = cam ? cam->transform().eulerAngles().y : 0.f;
  // With parent yaw 30, camera 90 and own 50, the parent gets 70; a child carried along by those
  // 40 degrees then faces 90.
  const float yaw = parent->transform().eulerAngles().y + camYaw - own.eulerAngles().y;
  parent->transform().setEulerAngles({0.f, yaw, 0.f});
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  // q and -q are the same rotation, hence the absolute value. The clamp keeps rounding above 1
  // from making acos return NaN.
  const float d = std::clamp(std::fabs(glm::dot(from, to)), 0.f, 1.f);
  const float angle = glm::degrees(2.f * std::acos(d));
  // Returning `to` itself ends the turn exactly and avoids dividing by a tiny angle.
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  // 90 degrees to go with a limit of 6 moves 1/15 of the way.
  return glm::slerp(from, to, std::max(0.f, maxDegrees) / angle);
}
}  // namespace remote

void GyroHandler::Start() {
  if (!p_obj) p_obj = gameObject().parent();
}

void GyroHandler::SendDataStream(std::span<const uint8_t> bytes) {
  if (remote::isReset(bytes)) {
    ResetAngle();
    return;
  }
  if (bytes.size() == 1 && bytes[0] == 1) {
    if (GameObject* s = shoot_.get()) s->SendMessage("Shoot", {}, false);
    return;
  }
  if (auto f = remote::floatAt(bytes, 0); f && std::isfinite(*f)) angle_ = remote::decodePitchYaw(*f);
}

void GyroHandler::ResetAngle() { remote::resetHeading(p_obj.get(), cam_.get(), transform()); }

void GyroHandler::Update() {
  transform().setLocalEulerAngles(angle_);
  const float roll = transform().localEulerAngles().z;
  const float target = roll > 120.f ? -1.f : 1.f;
  // Comparing x is enough, as x and y are set together.
  if (transform().localScale().x != target) transform().setLocalScale({target, target, 1.f});
}

void GyroHandler::describe(TypeBuilder<GyroHandler>& d) {
  d.field("angle_", &GyroHandler::angle_, "target Euler angles, degrees")
      .field("cam_", &GyroHandler::cam_, "the view camera")
      .field("shoot_", &GyroHandler::shoot_, "object told to Shoot")
      .field("p_obj", &GyroHandler::p_obj, "parent object (taken at start when not set)")
      .method("ResetAngle", &GyroHandler::ResetAngle);
}

}  // namespace cb
