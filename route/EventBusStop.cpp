/*
 * Runs an event stop from the moment a slow bus rests in its zone until the bus is handed back. An
 * unheld stop claims a single shared slot from Update, and open reads that slot for guidance.
 * OnTriggerStay latches held_ and calls BusStopped, which frees the slot, places the bus and
 * starts pickup or dropOff. Both follow the same path: hold, arrive, the walkers, restoreBus, the
 * report to the controller, and release last.
 */
#include "route/EventBusStop.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/minimap/MiniMap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "route/Passenger.h"
#include "route/RouteTags.h"
#include "route/Signals.h"
#include "route/StopView.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/omni.h"

namespace cb {
namespace {
Ref<EventBusStop>& openStop() {
  // Cleared by itself when the stop goes with its scene.
  static Ref<EventBusStop> current;
  return current;
}
}  // namespace

// The slot may still name a stop that was hidden after its last Update, so its state is tested
// again here.
EventBusStop* EventBusStop::open() {
  EventBusStop* s = openStop().get();
  return s && s->gameObject().activeInHierarchy() && !s->held_ ? s : nullptr;
}

void EventBusStop::findController() {
  if (GameObject* gc = GameObject::Find("GameController")) gameController = gc->GetComponent<GameController>();
}

void EventBusStop::Start() {
  findController();
  Bus = GameObject::FindWithTag("BusPlayer");
  Bus2 = GameObject::FindWithTag("BusChild");
  screenUi_ = GameObject::FindWithTag("ControlUI");
  MiniMap = GameObject::FindWithTag("minimap");
}

void EventBusStop::Update() {
  if (!gameController) findController();
  // Claimed anew each frame: if several unheld stops were active, the last one updated would be
  // the open one.
  if (!held_ && gameObject().activeInHierarchy()) openStop() = this;
}

void EventBusStop::OnTriggerStay(Collider* other) {
  // Set at the first catch, held_ makes the later calls of the same stay return here. There is no
  // arming delay to wait for.
  if (held_ || !colliderHasTag(other, "Player")) return;
  Rigidbody* rb = other->attachedRigidbody();
  if (!rb || colliderSpeed(other) >= kHoldSpeed) return;
  held_ = true;
  heldBody_ = rb;
  omni::can_drive = true;
  // Forces no longer move the bus, so it keeps the place BusStopped gives it until release.
  rb->setKinematic(true);
  omni::vaxis = 0.f;
  BusStopped();
}

void EventBusStop::BusStopped() {
  // Cleared only when the slot is this stop's own, so a claim by another stop survives.
  if (openStop().get() == this) openStop() = Ref<EventBusStop>();
  // The body model may have changed with the bus chosen since the start.
  if (GameObject* body = GameObject::FindWithTag("BusChild")) Bus2 = body;
  StartCoroutine(BusStopAnims());
  if (heldBody_) {
    // Into the bay, facing the stop's way. The bus keeps its own height: the
    // stop's origin stands above the road, where its zone is.
    Transform& bus = heldBody_->gameObject().transform();
    const Vec3 at = transform().position();
    // With the stop at (5, 2, 8) and the bus at height 0.5, the bus goes to (5, 0.5, 8).
    bus.setPosition({at.x, bus.position().y, at.z});
    bus.setRotation(transform().rotation());
  }
  setChildActive(&gameObject(), 0, false);
  setChildActive(&gameObject(), 1, true);
  setZoneVolume(&gameObject(), false);  // once per stop
}

// Reads the shared flag once per hold; release then sets it for the next stop, so a boarding is
// followed by an alighting and the other way round.
Routine EventBusStop::BusStopAnims() {
  if (pickUp)
    StartCoroutine(pickup());
  else
    StartCoroutine(dropOff());
  // Needed for this to be a coroutine; the sequence started above runs on independently.
  co_await Wait(0.f);
}

void EventBusStop::setGlass(bool dark) { tintBusGlass(Bus2, dark, busGlassColor); }

void EventBusStop::setMinimapCanvas(bool on) { showMinimapCanvas(MiniMap, on); }

void EventBusStop::playClip(int index) { playStopClip(Sounds, clips, index); }

// One switch for both directions, so whatever is changed on arrival is undone by the same lines
// with false. Child 0 of the body model is shown only during the hold, child 3 only outside it.
void EventBusStop::hold(bool on) {
  // The stop view: timer stopped, driving screen and map away, glass tinted.
  GameManager::Instance().isTime = !on;
  if (screenUi_) screenUi_->SetActive(!on);
  // The on-screen driving controls go with it: the bus is not the player's to drive.
  if (gameController && gameController->gameObjs.screenControls) gameController->gameObjs.screenControls->SetActive(!on);
  setMinimapCanvas(!on);
  if (GameObject* view = busBodyChild(Bus2, 0)) view->SetActive(on);
  if (GameObject* part = busBodyChild(Bus2, 3)) part->SetActive(!on);
  setGlass(on);
}

// Takes 10 s in all, with the chime at 5 s and the doors at 8 s. Child 1 is the open door; child 2
// is the closed one and loses only its renderer. restoreBus reverses both.
Routine EventBusStop::arrive() {
  co_await Wait(5.f);
  playClip(0);
  co_await Wait(3.f);
  if (GameObject* door = busBodyChild(Bus2, 1)) door->SetActive(true);
  if (GameObject* closed = busBodyChild(Bus2, 2))
    if (auto* mr = closed->GetComponent<MeshRenderer>()) mr->setEnabled(false);
  co_await Wait(2.f);
}

// Expects hold(true) and arrive to have run before it; it does not free the bus, which is left to
// release.
void EventBusStop::restoreBus() {
  hold(false);
  if (GameObject* door = busBodyChild(Bus2, 1)) door->SetActive(false);
  if (GameObject* closed = busBodyChild(Bus2, 2))
    if (auto* mr = closed->GetComponent<MeshRenderer>()) mr->setEnabled(true);
}

// Must be the caller's last step: deactivating the stop ends the calling routine, so the objective
// report has to come before it.
void EventBusStop::release(bool nextPickUp) {
  omni::can_drive = false;
  if (heldBody_) heldBody_->setKinematic(false);
  pickUp = nextPickUp;
  gameObject().SetActive(false);  // ends this routine too
}

Routine EventBusStop::pickup() {
  hold(true);
  co_await arrive();
  for (const Ref<GameObject>& p : passenger)
    if (p)
      if (auto* walker = p->GetComponent<Passenger>()) walker->PickUpPassengers();
  // The 10 s of arrive plus 5, 2 and 1 make up kPickUpSeconds.
  co_await Wait(5.f);
  playClip(0);
  co_await Wait(2.f);
  playClip(1);
  co_await Wait(1.f);
  restoreBus();
  spdlog::info("EventBusStop '{}': passengers on board", gameObject().name);
  if (gameController) gameController->CheckEventObjectives();
  release(false);
}

Routine EventBusStop::dropOff() {
  hold(true);
  omni::can_drive = true;
  co_await arrive();
  for (const Ref<GameObject>& p : passengerDrop)
    if (p)
      if (auto* walker = p->GetComponent<PassengerDrop>()) walker->DropOffPassengers();
  // A fixed time for every bus, unlike the career stop's wait; with arrive it makes up
  // kDropOffSeconds.
  co_await Wait(10.f);
  restoreBus();
  spdlog::info("EventBusStop '{}': passengers dropped off", gameObject().name);
  if (gameController) gameController->CheckEventObjectives();
  release(true);
}

void EventBusStop::describe(TypeBuilder<EventBusStop>& d) {
  d.field("gameController", &EventBusStop::gameController, "level controller; found at start");
  d.field("Bus", &EventBusStop::Bus, "bus root (BusPlayer); found at start");
  d.field("Bus2", &EventBusStop::Bus2, "bus body model (BusChild); found at start");
  d.field("screenUi_", &EventBusStop::screenUi_, "driving UI root (ControlUI); found at start");
  d.field("passenger", &EventBusStop::passenger, "boarding characters");
  d.field("passengerDrop", &EventBusStop::passengerDrop, "alighting characters");
  d.field("MiniMap", &EventBusStop::MiniMap, "minimap root; found at start");
  d.field("Sounds", &EventBusStop::Sounds, "the stop's audio source");
  d.field("clips", &EventBusStop::clips, "0 door and departure, 1 last of a boarding");
}

}  // namespace cb
