/*
 * Maps one steering angle to the poses of two hand goals and passes them to the animator. Awake
 * stores the rest poses; Update feeds the input to poseFor, which rebuilds the goals from them in
 * overlapping angle ranges, so the order of its steps is part of the result. OnAnimatorIK then
 * reads the goals in world space. CabWheel takes its angle from here too.
 */
#include "vehicle/hands.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "session/omni.h"

namespace cb {
namespace {

// Gives null for an unset reference, which the callers test, so a missing target drops only the
// steps that need it.
Transform* tf(const Ref<GameObject>& r) { return r ? &r->transform() : nullptr; }

// World position and rotation of `t` moved a fraction clamp(f, 0, 1) towards `to`.
void lerpTowards(Transform& t, const Transform& to, float f) {
  // Callers pass fractions well past 1 (s = 340 gives 9.33 on the way to grip 2); the clamp holds
  // the goal at the target instead of overshooting.
  f = std::clamp(f, 0.f, 1.f);
  t.setPosition(t.position() + (to.position() - t.position()) * f);
  t.setRotation(glm::slerp(t.rotation(), to.rotation(), f));
}

// `t` placed a fraction clamp(f, 0, 1) of the way from `from` to `to` (world).
void between(Transform& t, const Transform& from, const Transform& to, float f) {
  f = std::clamp(f, 0.f, 1.f);
  t.setPosition(from.position() + (to.position() - from.position()) * f);
  t.setRotation(glm::slerp(from.rotation(), to.rotation(), f));
}

Quat E(float x, float y, float z) { return quatFromEuler(Vec3(x, y, z)); }

}  // namespace

// Must run before the first poseFor, which moves the goals and the fifth grips and would spoil the
// rest poses. Grips 2 and 4 are not stored because they are only read as they stand.
void hands::Awake() {
  anim = gameObject().GetComponent<Animator>();
  if (Transform* t = tf(rightIkTarget)) {
    rightHandDefaulRot = t->localRotation();
    rightHandDefaultPos = t->localPosition();
  }
  if (Transform* t = tf(leftIkTarget)) {
    leftHandDefaulRot = t->localRotation();
    leftHandDefaultPos = t->localPosition();
  }
  if (Transform* t = tf(rightIkTarget3)) {
    rightHandDefaulRot3 = t->localRotation();
    rightHandDefaultPos3 = t->localPosition();
  }
  if (Transform* t = tf(leftIkTarget3)) {
    leftHandDefaulRot3 = t->localRotation();
    leftHandDefaultPos3 = t->localPosition();
  }
  if (Transform* t = tf(rightIkTarget5)) {
    rightHandDefaulRot5 = t->localRotation();
    rightHandDefaultPos5 = t->localPosition();
  }
  if (Transform* t = tf(leftIkTarget5)) {
    leftHandDefaulRot5 = t->localRotation();
    leftHandDefaultPos5 = t->localPosition();
  }
}

void hands::Update() {
  // The two inputs add up: 0.5 on each gives 85 degrees.
  poseFor(std::clamp((Input::GetAxis("Horizontal") + omni::haxis) * 85.f, -340.f, 340.f));
}

// The steps are not exclusive; each works on what the one above left. At s = 100 the right goal is
// reset, moved fully to grip 2, then set a third of the way from grip 2 to grip 3.
void hands::poseFor(float s) {
  steerangle = s;
  Transform *r = tf(rightIkTarget), *r2 = tf(rightIkTarget2), *r3 = tf(rightIkTarget3), *r4 = tf(rightIkTarget4),
            *r5 = tf(rightIkTarget5);
  Transform *l = tf(leftIkTarget), *l2 = tf(leftIkTarget2), *l3 = tf(leftIkTarget3), *l4 = tf(leftIkTarget4),
            *l5 = tf(leftIkTarget5);
  auto setOpen = [&](const char* p, bool v) {
    if (anim) anim->SetBool(p, v);
  };

  // The right hand.
  const float a = std::clamp((s < -190.f ? -280.f : -40.f) - s, 0.f, 60.f);
  // How far the right hand turns with the rim: 0 down to s = -40, 30 at -70, 60 from -100 to -190.
  // Below -190 the count starts again from -280, so -310 gives 30 and -340 gives 60.
  rightHandAngle = a;
  if (r) {
    // Starts afresh from the stored pose on each call; otherwise the blends below would start from
    // the last frame's goal and creep towards the grip even at a steady angle.
    r->setLocalRotation(rightHandDefaulRot * E(-a, 0, 0.5f * a));
    r->setLocalPosition(rightHandDefaultPos + Vec3(-0.0013f * a, 0, 0));
  }
  // The fraction is 0.5 at 75 and 1 from 90 on, where the step from grip 2 to grip 3 begins.
  if (s > 60.f && r && r2) lerpTowards(*r, *r2, s / 30.f - 2.f);
  // Also closes the hand again at 60 or less; later steps may override it, and the last call
  // counts.
  setOpen("rightOpen", s > 60.f);
  if (s > 90.f && r && r2 && r3) between(*r, *r2, *r3, s / 30.f - 3.f);
  if (s > 110.f) {
    setOpen("rightOpen", false);
    if (r && r3) {
      r->setLocalRotation(r3->localRotation() * E(-60, 0, 30));
      r->setLocalPosition(r3->localPosition() + Vec3(0, 0, 0.078f));
    }
  }
  if (s < -110.f) {
    setOpen("rightOpen", true);
    if (r && r4) lerpTowards(*r, *r4, s / -50.f - 2.f);
  }
  // Relies on the step above having reached grip 4 at -150; from there -175 is halfway to grip 5
  // and -200 is on it.
  if (s < -150.f && r && r5) lerpTowards(*r, *r5, s / -50.f - 3.f);
  if (s < -190.f) {
    setOpen("rightOpen", false);
    if (r5) {
      // The grip itself is turned here, always from its stored pose, so the turn does not add up
      // over frames.
      r5->setLocalRotation(rightHandDefaulRot5 * E(-a, 0, 0.5f * a));
      r5->setLocalPosition(rightHandDefaultPos5 + Vec3(0, 0, -0.0016f * a));
    }
  }
  if (s > 200.f) {
    // b runs from -60 at s = 200 to 0 at 260. At -60 the offsets are E(-60, 0, 30) and 0.078, the
    // same as those held since 110, so the hand moves on without a jump.
    const float b = std::clamp(s - 260.f, -60.f, 0.f);
    rightHandAngle = b;
    if (r) {
      r->setLocalRotation(rightHandDefaulRot3 * E(b, 0, -0.5f * b));
      r->setLocalPosition(rightHandDefaultPos3 + Vec3(0, 0, -0.0013f * b));
    }
  }

  // The left hand, mirrored.
  const float c = std::clamp(s + (s > 190.f ? -280.f : -40.f), 0.f, 60.f);
  // The same count for right turns: s = 70 gives 30, and past 190 it starts again from 280, so 310
  // gives 30.
  leftHandAngle = c;
  if (l) {
    l->setLocalRotation(leftHandDefaulRot * E(-c, 0, -0.5f * c));
    l->setLocalPosition(leftHandDefaultPos + Vec3(0.0013f * c, 0, 0));
  }
  if (s < -60.f && l && l2) lerpTowards(*l, *l2, s / -30.f - 2.f);
  setOpen("leftOpen", s < -60.f);
  if (s < -90.f && l && l2 && l3) between(*l, *l2, *l3, s / -30.f - 3.f);
  if (s < -110.f) {
    setOpen("leftOpen", false);
    if (l && l3) {
      l->setLocalRotation(l3->localRotation() * E(-60, 0, -30));
      l->setLocalPosition(l3->localPosition() + Vec3(0, 0, 0.078f));
    }
  }
  if (s > 110.f) {
    setOpen("leftOpen", true);
    if (l && l4) lerpTowards(*l, *l4, s / 50.f - 2.f);
  }
  if (s > 150.f && l && l5) lerpTowards(*l, *l5, s / 50.f - 3.f);
  if (s > 190.f) {
    setOpen("leftOpen", false);
    if (l5) {
      l5->setLocalRotation(leftHandDefaulRot5 * E(-c, 0, -0.5f * c));
      l5->setLocalPosition(leftHandDefaultPos5 + Vec3(0, 0, -0.0016f * c));
    }
  }
  if (s < -200.f) {
    // Mirrors the right hand's return: 60 at s = -200, matching the pose held since -110, down to
    // 0 from -260 on.
    const float d = std::clamp(s + 260.f, 0.f, 60.f);
    leftHandAngle = d;
    if (l) {
      l->setLocalRotation(leftHandDefaulRot3 * E(-d, 0, -0.5f * d));
      l->setLocalPosition(leftHandDefaultPos3 + Vec3(0, 0, 0.0013f * d));
    }
  }
}

void hands::OnAnimatorIK(int) {
  if (!anim) return;
  if (Transform* h = tf(hintLeft)) {
    anim->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, ikWeightLeft1);
    anim->SetIKHintPosition(AvatarIKHint::LeftElbow, h->position());
  }
  if (Transform* h = tf(hintRight)) {
    anim->SetIKHintPositionWeight(AvatarIKHint::RightElbow, ikWeightRight1);
    anim->SetIKHintPosition(AvatarIKHint::RightElbow, h->position());
  }
  if (Transform* t = tf(leftIkTarget)) {
    // This class leaves both weights at 1, so the goal fully sets the hand's position and
    // rotation.
    anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, ikWeightLeft1);
    anim->SetIKRotationWeight(AvatarIKGoal::LeftHand, ikWeightLeft1);
    anim->SetIKPosition(AvatarIKGoal::LeftHand, t->position());
    anim->SetIKRotation(AvatarIKGoal::LeftHand, t->rotation());
  }
  if (Transform* t = tf(rightIkTarget)) {
    anim->SetIKPositionWeight(AvatarIKGoal::RightHand, ikWeightRight1);
    anim->SetIKRotationWeight(AvatarIKGoal::RightHand, ikWeightRight1);
    anim->SetIKPosition(AvatarIKGoal::RightHand, t->position());
    anim->SetIKRotation(AvatarIKGoal::RightHand, t->rotation());
  }
}

void hands::describe(TypeBuilder<hands>& d) {
  d.field("leftIkTarget", &hands::leftIkTarget, "the left hand's goal");
  d.field("leftIkTarget2", &hands::leftIkTarget2, "left grip target 2");
  d.field("leftIkTarget3", &hands::leftIkTarget3, "left grip target 3");
  d.field("leftIkTarget4", &hands::leftIkTarget4, "left grip target 4");
  d.field("leftIkTarget5", &hands::leftIkTarget5, "left grip target 5");
  d.field("rightIkTarget", &hands::rightIkTarget, "the right hand's goal");
  d.field("rightIkTarget2", &hands::rightIkTarget2, "right grip target 2");
  d.field("rightIkTarget3", &hands::rightIkTarget3, "right grip target 3");
  d.field("rightIkTarget4", &hands::rightIkTarget4, "right grip target 4");
  d.field("rightIkTarget5", &hands::rightIkTarget5, "right grip target 5");
  d.field("hintLeft", &hands::hintLeft, "left elbow hint");
  d.field("hintRight", &hands::hintRight, "right elbow hint");
}

}  // namespace cb
