/*
 * Turns received angles into a limited-speed club swing, and the club's pitch into a hitting
 * force. The virtual hooks let the table-tennis racket change the decoding and add steps while
 * sharing this flow.
 */
#include "remote/GyroGolf.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "remote/GyroGolfFields.h"
#include "remote/GyroHandler.h"
#include "remote/NewBall.h"
#include "remote/ProfileDecoding.h"

namespace cb {

void GyroGolf::Start() {
  if (!p_obj) p_obj = gameObject().parent();
}

// Pitch is mirrored: a received 30 becomes 330.
Vec3 GyroGolf::targetEuler() const { return {360.f - angle_.x, angle_.y, 0.f}; }
Vec3 GyroGolf::decode(float f) const { return remote::decodePitchYaw(f); }

void GyroGolf::SendDataStream(std::span<const uint8_t> bytes) {
  if (remote::isReset(bytes)) {
    onReset();
    ResetAngle();
    return;
  }
  if (auto f = remote::floatAt(bytes, 0); f && std::isfinite(*f)) angle_ = decode(*f);
}

void GyroGolf::ResetAngle() { remote::resetHeading(p_obj.get(), cam_.get(), transform()); }

void GyroGolf::Update() {
  const float dt = Time::deltaTime();
  Transform* target = rotation_obj ? &rotation_obj->transform() : nullptr;
  if (target) {
    target->setLocalEulerAngles(targetEuler());
    // The target object converts the Euler angles to a rotation that the club can approach step by
    // step.
    transform().setLocalRotation(remote::rotateTowards(transform().localRotation(), target->localRotation(), speed_ * dt));
  }
  afterTurn();
  GameObject* volume = collider_.get();
  if (!volume) return;
  const float p = transform().eulerAngles().x;  // 0..360
  // The gap between the two thresholds stops flicker: 10 degrees arms, 300 disarms, and 2 or 350
  // changes nothing.
  if (p > 5.f && p < 180.f && !volume->activeSelf()) {
    force_temp = 90.f;
    volume->SetActive(true);
    make_ball = false;
    if (NewBall* nb = new_ball.get()) nb->InsNewBall();
  } else if (p > 180.f && p < 335.f && volume->activeSelf()) {
    volume->SetActive(false);
  }
  // Above 180 degrees the force keeps its last value.
  if (p < 180.f) {
    force_temp = remote::smoothToward(force_temp, p, 10.f, dt);
    force_ = force_temp;
  }
}

void GyroGolf::describe(TypeBuilder<GyroGolf>& d) { describeGolfFields(d); }

}  // namespace cb
