/*
 * Turns input into looking and walking: Awake caches the controller and the camera child, then
 * each Update turns the view before it moves the body, so the step already follows this frame's
 * heading.
 */
#include "vehicle/CharacterControl.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"

namespace cb {

void CharacterControl::Awake() {
  Input::cursorLocked = true;
  charController = gameObject().GetComponent<CharacterController>();
  cam = gameObject().findChild("Camera");
}

void CharacterControl::Update() {
  const float t = Time::deltaTime();
  const float mx = Input::GetAxisRaw("Mouse X"), my = Input::GetAxisRaw("Mouse Y");
  xRotation -= my * sensitivity * t;
  if (GameObject* c = cam.get())
    c->transform().setLocalRotation(quatFromEuler(Vec3(std::clamp(xRotation, -70.f, 70.f), 0, 0)));
  transform().Rotate(Vec3(0, mx * sensitivity * t, 0), true);

  Vec3 dir = transform().right() * Input::GetAxis("Horizontal") + transform().forward() * Input::GetAxis("Vertical");
  // Only lengths above 1 are cut, so a diagonal of (1, 1), length 1.41, is no faster than straight
  // ahead, while a half-pushed axis keeps its slower pace.
  if (glm::length(dir) > 1.f) dir = glm::normalize(dir);
  const float v = speed * (Input::GetKey(KeyCode::LeftShift) ? 1.6f : 1.f);
  // No delta time here: `speed` is per second.
  if (charController) charController->SimpleMove(dir * v);
}

void CharacterControl::describe(TypeBuilder<CharacterControl>& d) {
  d.field("speed", &CharacterControl::speed, "units per second");
  d.field("sensitivity", &CharacterControl::sensitivity, "degrees per second per unit of pointer movement");
}

}  // namespace cb
