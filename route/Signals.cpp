/*
 * Charges the player for red lights and traffic hits, taking coins from the controller's reward
 * and noting each charge in the penalty log. A red and a green zone act as a pair: whichever takes
 * the bus first switches both volumes off for ten seconds, so entering by the green side spares
 * the red charge. The front sensor handles traffic in two ways, by its trigger volume and by
 * physical collisions, each with its own guard against double charging. Timed calls hide the popup
 * and wake the volumes again.
 */
#include "route/Signals.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "route/RouteTags.h"
#include "session/GameController.h"
#include "session/PenaltyLog.h"
#include "session/omni.h"

namespace cb {
namespace {
constexpr int kPenalty = 10;        // coins per violation or hit
constexpr int kViolationsToFail = 3;
/// A car met again this soon after the sensor last touched or left it is
/// the same crash (the bus bounced back into it), seconds of game time.
constexpr double kSameCrashWithin = 1.0;

void hideRenderer(GameObject& g) {
  if (auto* mr = g.GetComponent<MeshRenderer>()) mr->setEnabled(false);
}
// Also false when the object has no box at all, so such a zone never reacts.
bool volumeOn(GameObject& g) {
  auto* box = zoneVolume(&g);
  return box && box->enabled();
}
GameController* findController() {
  GameObject* g = GameObject::Find("GameController");
  return g ? g->GetComponent<GameController>() : nullptr;
}
}  // namespace

void setDeductionText(GameController& gc) {
  GameObject* popup = gc.gamepopup.deductionPopUp.get();
  if (popup && popup->childCount() > 0)
    if (auto* t = popup->child(0)->GetComponent<Text>()) t->text = "10 Coins Deducted";
}

BoxCollider* zoneVolume(GameObject* zone) {
  if (!zone) return nullptr;
  // An object may carry a solid box too; the trigger is preferred, and the first box serves only
  // when none is a trigger.
  for (BoxCollider* b : zone->GetComponents<BoxCollider>())
    if (b->isTrigger()) return b;
  return zone->GetComponent<BoxCollider>();
}

void setZoneVolume(GameObject* zone, bool on) {
  if (auto* box = zoneVolume(zone)) box->setEnabled(on);
}

// Red zone -------------------------------------------------------------------------
GameController* RedColScript::controller() {
  if (!gameControl) gameControl = findController();
  return gameControl.get();
}

void RedColScript::setPair(bool on) {
  setZoneVolume(&gameObject(), on);
  setZoneVolume(greenCol.get(), on);
}

void RedColScript::Awake() {
  hideRenderer(gameObject());
  setPair(true);
}

void RedColScript::LateUpdate() {
  // Retried each frame until the bus exists, as it may appear after the zone.
  if (!Bus) Bus = GameObject::FindWithTag("Player");
}

void RedColScript::OnTriggerEnter(Collider* other) {
  // Several colliders of the bus can enter in one step; the first one charges
  // and rests the pair, the others find the volume off.
  if (!volumeOn(gameObject())) return;
  GameController* gc = controller();
  // With signals off nothing is charged and the pair stays awake.
  if (!gc || !gc->isSignal || !colliderHasTag(other, "Player")) return;
  ++voilationCount;
  FirstCall();
  // FirstCall has already queued the chain that wakes the pair: 2 s to SecondCall, then 8 s to
  // ThirdCall.
  setPair(false);
  const GameObject* head = gameObject().parent();
  spdlog::info("RedColScript '{}' of '{}': red light crossed by '{}', violation {}", gameObject().name,
               head ? head->name : "", other->gameObject().name, voilationCount);
  // The count is shared by all red zones, so three crossings at different lights end the level as
  // well.
  if (voilationCount >= kViolationsToFail) {
    voilationCount = 0;
    omni::can_drive = true;
    // Prefers the body that was touched; the stored bus is the fallback for a collider without
    // one.
    Rigidbody* rb = other->attachedRigidbody();
    if (!rb && Bus) rb = Bus->GetComponent<Rigidbody>();
    if (rb) rb->setKinematic(true);  // the bus stops dead
    Invoke("GameOverCall", 0.5f);
  }
}

void RedColScript::FirstCall() {
  GameController* gc = controller();
  if (!gc) return;
  gc->reward_ -= kPenalty;  // no lower bound: a red light always costs
  penalty_log::note(penalty_log::Kind::RedLight);
  gc->OtherSound(2);
  setDeductionText(*gc);
  gc->gamepopup.DeductionPopUp();
  Invoke("SecondCall", 2.f);
}

void RedColScript::SecondCall() {
  if (GameController* gc = controller()) gc->gamepopup.DeductionPopUpOff();
  Invoke("ThirdCall", 8.f);
}

void RedColScript::ThirdCall() { setPair(true); }

void RedColScript::GameOverCall() {
  // Cleared again, in case another light was crossed during the half second before this call.
  voilationCount = 0;
  if (GameController* gc = controller()) gc->GameOver();
}

void RedColScript::describe(TypeBuilder<RedColScript>& d) {
  d.field("gameControl", &RedColScript::gameControl, "level controller");
  d.field("greenCol", &RedColScript::greenCol, "paired green zone");
  d.field("Bus", &RedColScript::Bus, "bus root; found when missing");
  d.method("FirstCall", &RedColScript::FirstCall);
  d.method("SecondCall", &RedColScript::SecondCall);
  d.method("ThirdCall", &RedColScript::ThirdCall);
  d.method("GameOverCall", &RedColScript::GameOverCall);
}

// Green zone -----------------------------------------------------------------------
void GreenColScript::setPair(bool on) {
  setZoneVolume(&gameObject(), on);
  setZoneVolume(redCol.get(), on);
}

void GreenColScript::Awake() { hideRenderer(gameObject()); }

// Runs at every activation, so a pair that was still resting is awake when the green zone comes
// back.
void GreenColScript::OnEnable() { setPair(true); }

void GreenColScript::OnTriggerEnter(Collider* other) {
  if (!volumeOn(gameObject()) || !colliderHasTag(other, "Player")) return;
  setPair(false);
  StartCoroutine(GREENSignal());
}

Routine GreenColScript::GREENSignal() {
  // As long as the red zone's rest of 2 s plus 8 s.
  co_await Wait(10.f);
  setPair(true);
}

void GreenColScript::describe(TypeBuilder<GreenColScript>& d) {
  d.field("redCol", &GreenColScript::redCol, "paired red zone");
}

// Front sensor -----------------------------------------------------------------------
GameController* BusFrontCol::controller() {
  if (!gameController) gameController = findController();
  return gameController.get();
}

void BusFrontCol::Awake() { gameController = findController(); }

void BusFrontCol::OnTriggerEnter(Collider* other) {
  if (!volumeOn(gameObject()) || !colliderTaggedUp(other, "TrafficCar")) return;
  GameController* gc = controller();
  // A hit through the sensor never takes the reward below zero: 10 coins become 0, and the next
  // such hit is free.
  if (!gc || !gc->isTime || gc->reward_ < kPenalty) return;
  gc->OtherSound(2);
  gc->reward_ -= kPenalty;
  penalty_log::note(penalty_log::Kind::TrafficHit);
  ++count;
  spdlog::info("BusFrontCol: traffic hit {} charged, reward {}", count, gc->reward_);
  setDeductionText(*gc);
  gc->gamepopup.DeductionPopUp();
  // The sensor rests for 3 s: 2 s until offDeductionPanel and 1 s more until ColliderOn.
  setZoneVolume(&gameObject(), false);
  Invoke("offDeductionPanel", 2.f);
}

namespace {
bool isTraffic(const Collision& c) {
  return c.collider ? colliderTaggedUp(c.collider, "TrafficCar") : (c.gameObject && c.gameObject->tag == "TrafficCar");
}
/// The car a collision is with: the body its collider belongs to.
GameObject* carOf(const Collision& c) { return c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject; }
}  // namespace

// Asks and records in one call: true if this car was noted within the last second, and either way
// its time becomes now. For a car touched at 10.0 and left at 12.5, a new hit at 13.2 is the same
// crash, while one at 13.6 is charged.
bool BusFrontCol::touchedJustNow(GameObject& car) {
  const double now = Time::time();
  // Clearing old entries first means any match found below is recent; cars that no longer exist go
  // too.
  std::erase_if(touches_, [&](const Touch& t) { return !t.car || now - t.at > kSameCrashWithin; });
  for (Touch& t : touches_)
    if (t.car.get() == &car) {
      t.at = now;
      return true;
    }
  touches_.push_back({Ref<GameObject>(&car), now});
  return false;
}

void BusFrontCol::OnCollisionExit(const Collision& c) {
  // The answer is not needed here: the call restarts the car's second from the moment of parting,
  // so a long scrape is not charged again on a quick bounce.
  if (GameObject* car = carOf(c); car && isTraffic(c)) touchedJustNow(*car);
}

void BusFrontCol::OnCollisionEnter(const Collision& c) {
  GameObject* car = carOf(c);
  GameController* gc = controller();
  if (!car || !isTraffic(c) || !gc) return;
  // Comes after the traffic test, so only traffic cars enter the list.
  if (touchedJustNow(*car)) return;  // bounced straight back into it: charged already
  gc->reward_ -= kPenalty;  // a crash always costs, even below zero
  penalty_log::note(penalty_log::Kind::TrafficHit);
  setDeductionText(*gc);
  if (gc->gamepopup.deductionPopUp) gc->gamepopup.deductionPopUp->SetActive(true);
  Invoke("offDeductionPanel", 2.f);
}

void BusFrontCol::offDeductionPanel() {
  if (GameController* gc = controller()) gc->gamepopup.DeductionPopUpOff();
  // Both ways of being charged end here, so the sensor is switched on after a collision as well.
  Invoke("ColliderOn", 1.f);
}

void BusFrontCol::ColliderOn() { setZoneVolume(&gameObject(), true); }

void BusFrontCol::describe(TypeBuilder<BusFrontCol>& d) {
  d.field("gameController", &BusFrontCol::gameController, "level controller; found by name");
  d.field("count", &BusFrontCol::count, "traffic hits charged through the sensor");
  d.method("offDeductionPanel", &BusFrontCol::offDeductionPanel);
  d.method("ColliderOn", &BusFrontCol::ColliderOn);
}

}  // namespace cb
