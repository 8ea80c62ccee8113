/*
 * Finds a golf ball by sweep or by trigger contact and passes it to hit(), which launches it and
 * switches the club head off.
 */
#include "remote/GolfStick.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "remote/GyroGolf.h"
#include "remote/NewBall.h"

namespace cb {

void GolfStick::FixedUpdate() {
  RaycastHit h;
  if (!Physics::SphereCast(transform().position(), 1.f, transform().forward(), h, 0.2f)) return;
  GameObject* g = h.gameObject();
  if (!g) return;
  spdlog::debug("{}", g->name);
  if (g->name.find("GolfBall") != std::string::npos) hit(*g);
}

void GolfStick::OnTriggerEnter(Collider* other) {
  if (other && other->name().find("GolfBall") != std::string::npos) hit(other->gameObject());
}

void GolfStick::hit(GameObject& ball) {
  // Renaming comes first: "BallHit" no longer contains "GolfBall", so neither detection path
  // strikes the same ball twice.
  ball.name = "BallHit";
  // Without a club the force is 0. A force of 40 pushes 40 forward and 20 up.
  const float force = golf_ ? golf_->force_ : 0.f;
  if (auto* body = ball.GetComponent<Rigidbody>())
    body->AddForce(transform().forward() * force + transform().up() * (force * 0.5f), ForceMode::Impulse);
  // A request already pending keeps its own timer and does not start a second.
  if (!make_ball) {
    make_ball = true;
    InvokeCall([this] { make_ball = false; }, 2.f, "clear make_ball");
  }
  gameObject().SetActive(false);
}

void GolfStick::describe(TypeBuilder<GolfStick>& d) {
  d.field("new_ball", &GolfStick::new_ball, "spawns the next ball")
      .field("make_ball", &GolfStick::make_ball, "a new-ball request is pending")
      .field("golf_", &GolfStick::golf_, "the club whose force strikes the ball");
}

}  // namespace cb
