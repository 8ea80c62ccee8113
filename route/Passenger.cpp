/*
 * Slides passenger figures across the ground by their transforms, frame by frame, while the
 * Animator's "walk" flag runs. Boarding is one leg: PickUpPassengers aims the figure at the door,
 * Update moves it, and touching the bus deactivates it. Alighting has two legs: DropOffPassengers
 * heads for the door, and the door trigger then shows the figure and switches it to the drop
 * point. Scene objects are found by tag, and a missing one leaves the figure standing.
 */
#include "route/Passenger.h"

#include "platform/core/Describe.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "route/RouteTags.h"

namespace cb {
namespace {
// Walking keeps the character's own height: only x and z follow the target.
Vec3 levelWith(const Transform& self, const Vec3& target) {
  return {target.x, self.position().y, target.z};
}
void faceLevel(Transform& self, const Vec3& target) {
  const Vec3 at = levelWith(self, target);
  // A target straight above or below, or already reached, leaves no level direction to look in, so
  // the old facing stays.
  if (glm::length(at - self.position()) > 1e-4f) self.LookAt(at);
}
void walk(const Ref<Animator>& a, bool on) {
  if (a) a->SetBool("walk", on);
}
}  // namespace

// Boarding -----------------------------------------------------------------------
void Passenger::Start() { StartCoroutine(passengerStartCall()); }

Routine Passenger::passengerStartCall() {
  co_await Wait(5.f);
  pick = false;
  anim = gameObject().GetComponentInChildren<Animator>();
  pickUpPoint = GameObject::FindWithTag("BusDoor");
}

void Passenger::PickUpPassengers() {
  // Fills in only what the delayed lookup in passengerStartCall has not supplied yet.
  if (!anim) anim = gameObject().GetComponentInChildren<Animator>();
  if (!pickUpPoint) pickUpPoint = GameObject::FindWithTag("BusDoor");
  speed = Random::Range(0.8f, 1.3f);
  if (pickUpPoint) faceLevel(transform(), pickUpPoint->transform().position());
  walk(anim, true);
  pick = true;
}

void Passenger::Update() {
  if (!pick || !pickUpPoint) return;
  // Taken afresh each frame, so the walk follows the door if the bus moves.
  const Vec3 to = levelWith(transform(), pickUpPoint->transform().position());
  transform().setPosition(moveTowards(transform().position(), to, speed * Time::deltaTime()));
}

void Passenger::OnTriggerEnter(Collider* other) {
  // The tag may sit on the collider's body, so touching any collider of the bus ends the walk, not
  // just the door.
  if (colliderHasTag(other, "Player")) gameObject().SetActive(false);  // on board
}

void Passenger::describe(TypeBuilder<Passenger>& d) {
  d.field("pickUpPoint", &Passenger::pickUpPoint, "bus door; found 5 s after activation");
  d.field("pick", &Passenger::pick, "walking to the bus");
  d.field("speed", &Passenger::speed, "units/s");
  d.method("PickUpPassengers", &Passenger::PickUpPassengers);
}

// Alighting ----------------------------------------------------------------------
void PassengerDrop::lookUp() {
  if (!anim) anim = gameObject().GetComponentInChildren<Animator>();
  if (!dropPoint) dropPoint = GameObject::FindWithTag("DropPoint");
  if (!busDoor) busDoor = GameObject::FindWithTag("BusDoor");
}

// Inside the bus the figure would stand in (and walk through) its body:
// it is drawn from the door on.
void PassengerDrop::show(bool on) {
  // Only the renderers are switched: the object stays active, so the hidden figure still walks and
  // can meet the door trigger.
  shown_ = on;
  for (auto* mr : gameObject().GetComponentsInChildren<MeshRenderer>(true)) mr->setEnabled(on);
}

void PassengerDrop::Start() {
  lookUp();
  show(false);
}

void PassengerDrop::DropOffPassengers() {
  lookUp();
  speed = 1.f;
  if (busDoor) faceLevel(transform(), busDoor->transform().position());
  walk(anim, true);
  // Restarts the shared stagger for every passenger, not only this one.
  delay = 0.3f;
  drop = true;
}

void PassengerDrop::dropOffPassengerBusStop() {
  // The shared delay wraps at 0.9. After DropOffPassengers sets 0.3, one door contact raises it to
  // 0.6 and the next to 0.9, which becomes 0 here before OnTriggerEnter hands it to Invoke.
  if (delay >= 0.9f) delay = 0.f;
  speed = 1.f;
  lookUp();
  if (dropPoint) faceLevel(transform(), dropPoint->transform().position());
  walk(anim, true);
  // Update tests drop before drop1, so the walk to the stop cannot begin until this is cleared.
  drop = false;
  drop1 = true;
}

void PassengerDrop::Update() {
  const float step = speed * Time::deltaTime();
  if (drop) {
    if (busDoor)
      transform().setPosition(
          moveTowards(transform().position(), levelWith(transform(), busDoor->transform().position()), step));
  } else if (drop1) {
    if (dropPoint) {
      const Vec3 to = levelWith(transform(), dropPoint->transform().position());
      transform().setPosition(moveTowards(transform().position(), to, step));
      // Arrived: they stand and wait at the stop.
      if (glm::length(to - transform().position()) < 1e-3f) walk(anim, false);
    }
  }
  if (Input::GetKeyDown(KeyCode::D)) DropOffPassengers();
}

void PassengerDrop::OnTriggerEnter(Collider* other) {
  // Compares the collider's own object and not its body, so other parts of the bus do not start
  // the second leg.
  if (!other || other->gameObject().tag != "BusDoor") return;
  show(true);
  delay += 0.3f;
  dropOffPassengerBusStop();
  Invoke("dropOffPassengerBusStop", delay);
}

void PassengerDrop::describe(TypeBuilder<PassengerDrop>& d) {
  d.field("busDoor", &PassengerDrop::busDoor, "bus door; found on activation");
  d.field("dropPoint", &PassengerDrop::dropPoint, "where they walk to; found on activation");
  d.field("drop", &PassengerDrop::drop, "walking to the door");
  d.field("drop1", &PassengerDrop::drop1, "walking to the drop point");
  d.field("speed", &PassengerDrop::speed, "units/s");
  d.method("DropOffPassengers", &PassengerDrop::DropOffPassengers);
  d.method("dropOffPassengerBusStop", &PassengerDrop::dropOffPassengerBusStop);
}

}  // namespace cb
