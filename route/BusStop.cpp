/*
 * Takes over a slow bus inside the trigger and plays a timed boarding or alighting as coroutines.
 * OnTriggerStay latches held_ and calls BusStopped, which snaps the bus and starts BusStopAnims;
 * that chooses pickup or dropOff from the static pickUp flag, and both share openDoors. None of
 * this can begin until StartBusStop has looked up the scene objects and set armed_. Enabled stops
 * also keep themselves in a file-level list, from which firstOpen answers.
 */
#include "route/BusStop.h"

#include <spdlog/spdlog.h>

#include <algorithm>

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
#include "vehicle/AddBrakeTorque.h"

namespace cb {
namespace {
std::vector<Ref<BusStop>>& openStops() {
  static std::vector<Ref<BusStop>> list;
  return list;
}
}  // namespace

// Appending keeps the list in the order the stops were enabled, which is what makes the front
// entry the oldest. The search stops a second enable from listing a stop twice.
void BusStop::OnEnable() {
  auto& l = openStops();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void BusStop::OnDisable() {
  auto& l = openStops();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

BusStop* BusStop::firstOpen() {
  auto& l = openStops();
  // References whose stop no longer exists are dropped first, so the front entry can be returned
  // without a further check.
  std::erase_if(l, [](const Ref<BusStop>& r) { return !r; });
  return l.empty() ? nullptr : l.front().get();
}

void BusStop::Start() { StartCoroutine(StartBusStop()); }

Routine BusStop::StartBusStop() {
  const GameManager& gm = GameManager::Instance();
  if (auto* marker = gameObject().GetComponentInChildren<MiniMapMarker>(true)) marker->setEnabled(!gm.isVRmode);
  co_await Wait(kArmDelay);
  // When no object has this name, a controller assigned beforehand is kept. The tag lookups below
  // overwrite their fields whatever they find, so later code tests those references before use.
  if (GameObject* gc = GameObject::Find("GameController")) gameController = gc->GetComponent<GameController>();
  Bus = GameObject::FindWithTag("Player");
  Bus2 = GameObject::FindWithTag("BusChild");
  screenUi_ = GameObject::FindWithTag("ControlUI");
  MiniMap = GameObject::FindWithTag("minimap");
  camera_ = GameObject::FindWithTag("MainCamera");
  // Replaces whatever value the field held before arming. With the 10 s of openDoors, an alighting
  // takes 14 s for bus 2 and 18 s for the others.
  wait = GameManager::Instance().bus.number == 2 ? 4.f : 8.f;
  armed_ = true;
}

void BusStop::OnTriggerStay(Collider* other) {
  // This is called repeatedly while the bus stays in the zone, so held_ is what keeps the sequence
  // from starting again on the next call.
  if (!armed_ || held_) return;
  if (!colliderHasTag(other, "Player")) return;
  Rigidbody* rb = other->attachedRigidbody();
  // The limit itself is excluded: a bus at exactly 0.3 units/s is not taken yet, one at 0.29 is.
  if (!rb || colliderSpeed(other) >= kHoldSpeed) return;
  held_ = true;
  heldBody_ = rb;
  omni::can_drive = true;
  // A kinematic body is not moved by forces, so the bus stays where BusStopped puts it.
  rb->setKinematic(true);
  AddBrakeTorque::isHandBrake = false;
  omni::vaxis = 0.f;
  BusStopped();
}

// Prefers the body that was caught in the trigger, then the one on the tagged bus root. The result
// is null when neither exists, so callers must check it.
Rigidbody* BusStop::busBody() const {
  if (heldBody_) return heldBody_.get();
  return Bus ? Bus->GetComponent<Rigidbody>() : nullptr;
}

void BusStop::BusStopped() {
  StartCoroutine(BusStopAnims());
  // The stop object stands where, and faces the way, the bus is to stand.
  GameObject* bus = Bus ? Bus.get() : (heldBody_ ? &heldBody_->gameObject() : nullptr);
  if (bus) {
    const Vec3 at = transform().position();
    // Only x and z come from the stop, so the bus neither sinks nor jumps: a stop at (10, 3, 20)
    // and a bus at height 1 give (10, 1, 20).
    bus->transform().setPosition({at.x, bus->transform().position().y, at.z});
    bus->transform().setRotation(transform().rotation());
  }
  setChildActive(&gameObject(), 0, false);
  setChildActive(&gameObject(), 1, true);
  // Once per stop: the zone goes with the hold.
  setZoneVolume(&gameObject(), false);
}

// The flag is read once, when the stop takes the bus. pickup leaves it false and dropOff leaves it
// true, so successive stops alternate.
Routine BusStop::BusStopAnims() {
  if (pickUp)
    StartCoroutine(pickup());
  else
    StartCoroutine(dropOff());
  // The await is what makes this function a coroutine; the chosen sequence runs as its own routine
  // and is not waited for.
  co_await Wait(0.f);
}

void BusStop::setGlass(bool dark) { tintBusGlass(Bus2, dark, busGlassColor); }

// The door is two children of the body model: child 1 is switched as a whole object, while child 2
// only has its renderer toggled and so stays active.
void BusStop::setDoorOpen(bool open) {
  if (GameObject* openDoor = busBodyChild(Bus2, 1)) openDoor->SetActive(open);
  if (GameObject* closed = busBodyChild(Bus2, 2))
    if (auto* mr = closed->GetComponent<MeshRenderer>()) mr->setEnabled(!open);
}

void BusStop::setMinimapCanvas(bool on) { showMinimapCanvas(MiniMap, on); }

void BusStop::playClip(int index) { playStopClip(Sounds, clips, index); }

Routine BusStop::openDoors() {
  // The same arrival for boarding and alighting: tinted glass, chime, doors.
  setGlass(true);
  co_await Wait(5.f);

  playClip(0);
  co_await Wait(3.f);

  setDoorOpen(true);
  co_await Wait(2.f);
}

Routine BusStop::pickup() {
  GameManager& gm = GameManager::Instance();
  gm.isTime = false;
  if (screenUi_) screenUi_->SetActive(false);
  setMinimapCanvas(false);
  // In VR mode the cameras and the on-screen controls are left as they are; the matching block
  // after the wait must use the same test to undo exactly this.
  if (!gm.isVRmode) {
    if (GameObject* view = busBodyChild(Bus2, 0)) view->SetActive(true);
    if (gameController && gameController->gameObjs.screenControls)
      gameController->gameObjs.screenControls->SetActive(false);
    if (camera_) camera_->SetActive(false);
  }
  co_await openDoors();

  // Empty entries and characters without a Passenger component are skipped, and the waits that
  // follow have the same length however many walk.
  for (const Ref<GameObject>& p : passenger)
    if (p)
      if (auto* walker = p->GetComponent<Passenger>()) walker->PickUpPassengers();
  co_await Wait(5.f);

  if (Sounds) Sounds->Play();
  co_await Wait(2.f);

  playClip(1);
  co_await Wait(1.f);

  setGlass(false);
  if (screenUi_) screenUi_->SetActive(true);
  setMinimapCanvas(true);
  if (!gm.isVRmode) {
    if (camera_) camera_->SetActive(true);
    if (GameObject* view = busBodyChild(Bus2, 0)) view->SetActive(false);
    if (gameController && gameController->gameObjs.screenControls)
      gameController->gameObjs.screenControls->SetActive(true);
  }
  setDoorOpen(false);
  gm.isTime = true;
  if (gameController) gameController->CheckObjectives();
  // The bus must be given back and pickUp flipped before the stop is deactivated, because nothing
  // after that call would run.
  omni::can_drive = false;
  if (Rigidbody* rb = busBody()) rb->setKinematic(false);
  pickUp = false;
  spdlog::info("BusStop '{}': passengers on board", gameObject().name);
  gameObject().SetActive(false);  // ends this routine too
}

Routine BusStop::dropOff() {
  GameManager& gm = GameManager::Instance();
  gm.isTime = false;
  if (screenUi_) screenUi_->SetActive(false);
  setMinimapCanvas(false);
  omni::can_drive = true;
  if (!gm.isVRmode) {
    if (GameObject* view = busBodyChild(Bus2, 0)) view->SetActive(true);
    if (camera_) camera_->SetActive(false);
  }
  co_await openDoors();

  for (const Ref<GameObject>& p : passengerDrop)
    if (p)
      if (auto* walker = p->GetComponent<PassengerDrop>()) walker->DropOffPassengers();
  // The only part of the alighting whose length depends on the bus; see StartBusStop.
  co_await Wait(wait);

  if (Sounds) Sounds->Play();
  omni::can_drive = false;
  gm.isTime = true;
  setGlass(false);
  if (GameObject* view = busBodyChild(Bus2, 0)) view->SetActive(false);
  spdlog::info("BusStop '{}': passengers dropped off", gameObject().name);
  if (gameController) gameController->CheckObjectives();
  pickUp = true;
}

void BusStop::describe(TypeBuilder<BusStop>& d) {
  d.field("gameController", &BusStop::gameController, "level controller; found when armed");
  d.field("Bus", &BusStop::Bus, "bus root (Player); found when armed");
  d.field("Bus2", &BusStop::Bus2, "bus body model (BusChild); found when armed");
  d.field("screenUi_", &BusStop::screenUi_, "driving UI root (ControlUI); found when armed");
  d.field("passenger", &BusStop::passenger, "boarding characters");
  d.field("passengerDrop", &BusStop::passengerDrop, "alighting characters");
  d.field("MiniMap", &BusStop::MiniMap, "minimap root; found when armed");
  d.field("camera_", &BusStop::camera_, "main camera; found when armed");
  d.field("Sounds", &BusStop::Sounds, "the stop's audio source");
  d.field("clips", &BusStop::clips, "0 door chime, 1 departure");
  d.field("wait", &BusStop::wait, "seconds for the alighting passengers");
}

}  // namespace cb
