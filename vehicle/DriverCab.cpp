/*
 * Two followers of the driver object: one turns the wheel by the angle that `hands` computed, the
 * other swaps two hand models by an animator flag that `hands` sets. Neither writes anything back
 * to the driver.
 */
#include "vehicle/DriverCab.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "vehicle/hands.h"

namespace cb {

void CabWheel::Update() {
  if (Time::timeScale() != 1.f) return;  // paused: keep the last angle
  const hands* h = driver ? driver->GetComponent<hands>() : nullptr;
  if (!h) return;
  const float s = h->steerAngle();
  // The first 40 degrees are taken off the size and the sign is put back: s = -100 gives -60, s =
  // 30 gives 0, each times turnRatio.
  const float turned = std::copysign(std::max(0.f, std::fabs(s) - 40.f), s) * turnRatio;
  // Seen from the seat, a right turn (s > 0) turns the rim clockwise.
  transform().setLocalRotation(quatFromEuler(Vec3(0, 0, -turned)));
}

void CabWheel::describe(TypeBuilder<CabWheel>& d) {
  d.field("driver", &CabWheel::driver, "the driver (hands)");
  d.field("turnRatio", &CabWheel::turnRatio, "wheel degrees per degree of steering past 40");
}

void HandGrip::Update() {
  const Animator* a = driver ? driver->GetComponent<Animator>() : nullptr;
  // Without a driver or animator the hand counts as closed.
  const bool isOpen = a && a->GetBool(parameter);
  if (open && open->activeSelf() != isOpen) open->SetActive(isOpen);
  if (closed && closed->activeSelf() == isOpen) closed->SetActive(!isOpen);
}

void HandGrip::describe(TypeBuilder<HandGrip>& d) {
  d.field("driver", &HandGrip::driver, "the driver (animation controller)");
  d.field("parameter", &HandGrip::parameter, "the controller's open parameter");
  d.field("open", &HandGrip::open, "open hand");
  d.field("closed", &HandGrip::closed, "closed hand");
}

}  // namespace cb
