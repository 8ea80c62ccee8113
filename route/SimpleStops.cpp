/*
 * Zones time a standing bus and move riders through the counters in omni. When the still time in a
 * bus_stop reaches the limit, it raises omni::can_drive and messages its riders; each swari walks
 * to the bus, adds itself to omni::cswari on contact and goes inactive. bus_stop::Update sees the
 * last one go and starts ready, which clears the flags and switches the stop off.
 * destination_script times the bus the same way, sends mc and moves cswari into tswari. The marker
 * and sound components work on their own.
 */
#include "route/SimpleStops.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "platform/anim/Animator.h"
#include "route/RouteTags.h"
#include "session/omni.h"

namespace cb {
namespace {
void playOnce(const Ref<AudioSource>& src, const AudioClipRef& clip) {
  if (src && clip) src->PlayOneShot(clip, 1.f);
}
}  // namespace

// bus_stop ---------------------------------------------------------------------------
void bus_stop::Awake() {
  omni::can_drive = false;
  omni::w8 = false;
  audio_ = gameObject().GetComponent<AudioSource>();
}

void bus_stop::OnTriggerEnter(Collider* other) {
  if (!isBusBodyCollider(other)) return;
  taem_ = 0.f;
  playOnce(audio_, alert2);
}

void bus_stop::OnTriggerStay(Collider* other) {
  if (!isBusBodyCollider(other)) return;
  // Movement pauses the count but does not clear it: 0.6 s still, a short roll and another 0.4 s
  // still reach the 1 s limit. Entering or leaving the zone sets it back to zero.
  if (colliderSpeed(other) < kSimpleStillSpeed) taem_ += Time::deltaTime();
  // In this code can_drive means the bus is held: it stays true until ready clears it, so the
  // riders are called once per hold while the bus stays in the zone.
  if (taem_ >= kSimpleHoldSeconds && !omni::can_drive) {
    playOnce(audio_, alert);
    omni::can_drive = true;
    omni::w8 = true;
    for (const Ref<GameObject>& p : passenger)
      if (p) p->SendMessage("shabash_jao", {}, false);
  }
}

void bus_stop::OnTriggerExit(Collider* other) {
  if (isBusBodyCollider(other)) taem_ = 0.f;
}

void bus_stop::Update() {
  if (!omni::can_drive) return;
  c_ = 0;
  // Empty slots and inactive riders count as boarded, so a stop with five empty slots starts its
  // release on the first update after the hold.
  for (const Ref<GameObject>& p : passenger)
    if (p && p->activeInHierarchy()) ++c_;
  if (c_ == 0) {
    // can_drive stays true during the 1 s wait in ready, so this point is reached every frame;
    // hogya_ prevents a second release.
    if (!hogya_) {
      playOnce(audio_, alert);
      StartCoroutine(ready());
    }
    hogya_ = true;
  }
}

Routine bus_stop::ready() {
  co_await Wait(1.f);
  omni::can_drive = false;
  omni::w8 = false;
  hogya_ = false;
  if (nishani) nishani->SetActive(false);
  gameObject().SetActive(false);
}

void bus_stop::describe(TypeBuilder<bus_stop>& d) {
  d.field("passenger", &bus_stop::passenger, "riders waiting here");
  d.field("nishani", &bus_stop::nishani, "the stop's marker");
  d.field("alert", &bus_stop::alert, "clip: held / all aboard");
  d.field("alert2", &bus_stop::alert2, "clip: bus entered");
}

// swari ---------------------------------------------------------------------------------
void swari::Awake() { anim = gameObject().GetComponentInChildren<Animator>(); }

void swari::Update() {
  if (!coaster) coaster = GameObject::FindWithTag("bus_hi_bus");
  // The bus position is read again each frame, so a rider follows a moving bus. At speed 1.3 a
  // 0.02 s frame moves it 0.026 units.
  if (chalo && coaster)
    transform().setPosition(
        moveTowards(transform().position(), coaster->transform().position(), speed * Time::deltaTime()));
}

void swari::shabash_jao() {
  if (!coaster) coaster = GameObject::FindWithTag("bus_hi_bus");
  speed = Random::Range(0.8f, 1.3f);
  if (coaster) {
    const Vec3 at = coaster->transform().position();
    if (glm::length(at - transform().position()) > 1e-4f) transform().LookAt(at);
  }
  if (anim) anim->SetBool("walk", true);
  // Set even when no bus was found: Update keeps searching, and the walk begins once the tag turns
  // up.
  chalo = true;
}

void swari::OnTriggerEnter(Collider* other) {
  if (!isBusBodyCollider(other)) return;
  ++omni::cswari;
  ++omni::tpicked;
  // Going inactive ends the walk and is what bus_stop::Update takes as boarded.
  gameObject().SetActive(false);
}

void swari::describe(TypeBuilder<swari>& d) {
  d.field("coaster", &swari::coaster, "the bus (bus_hi_bus)");
  d.field("chalo", &swari::chalo, "walking to the bus");
  d.field("speed", &swari::speed, "units/s");
  d.method("shabash_jao", &swari::shabash_jao);
}

// destination_script ----------------------------------------------------------------------
void destination_script::Awake() { audio_ = gameObject().GetComponent<AudioSource>(); }

void destination_script::Update() {
  if (!gc) gc = GameObject::FindWithTag("gc");
}

void destination_script::OnTriggerEnter(Collider* other) {
  if (!isBusBodyCollider(other)) return;
  taem = 0.f;
  playOnce(audio_, alert);
}

void destination_script::OnTriggerExit(Collider* other) {
  if (isBusBodyCollider(other)) taem = 0.f;
}

void destination_script::OnTriggerStay(Collider* other) {
  // A contact reported after the zone was switched off must not deliver again.
  if (!isBusBodyCollider(other) || !gameObject().activeInHierarchy()) return;
  if (colliderSpeed(other) < kSimpleStillSpeed) taem += Time::deltaTime();
  if (taem < kSimpleHoldSeconds) return;
  if (!gc) gc = GameObject::FindWithTag("gc");
  // The receiver is told before the counts move. With 3 in tswari and 2 in cswari it reads 5 in
  // all, the same sum as after the move to 5 and 0.
  if (gc) gc->SendMessage("mc", {}, true);
  omni::tswari += omni::cswari;
  omni::cswari = 0;
  // Counted once: the destination goes with its parent (or alone at the top).
  if (GameObject* p = gameObject().parent())
    p->SetActive(false);
  else
    gameObject().SetActive(false);
}

void destination_script::describe(TypeBuilder<destination_script>& d) {
  d.field("taem", &destination_script::taem, "seconds standing still in the zone");
  d.field("gc", &destination_script::gc, "receiver of mc (tag gc)");
  d.field("alert", &destination_script::alert, "clip: bus entered");
}

// DeliveryBoard --------------------------------------------------------------------------
void DeliveryBoard::Start() { show(); }

void DeliveryBoard::mc() {
  ++deliveries;
  spdlog::info("DeliveryBoard: delivery {}, {} riders delivered in all", deliveries, omni::tswari + omni::cswari);
  show();
}

void DeliveryBoard::show() {
  // mc arrives before the destination adds the riders on board to tswari.
  // Nothing is shown before the first delivery (most levels deliver none).
  if (label)
    label->text = deliveries == 0 ? std::string() : "Delivered: " + std::to_string(deliveries) + "  (riders: " +
                  std::to_string(omni::tswari + omni::cswari) + ")";
}

void DeliveryBoard::describe(TypeBuilder<DeliveryBoard>& d) {
  d.field("label", &DeliveryBoard::label, "text showing the totals");
  d.field("deliveries", &DeliveryBoard::deliveries, "destinations reached");
  d.method("mc", &DeliveryBoard::mc);
}

// Markers ---------------------------------------------------------------------------------
namespace {
// Adds the same step to x and y and flips direction at the limits. For 100 to 120 at 50 per
// second, a 0.02 s frame steps by 1: at x = 120 low turns true and x becomes 119. A limit can be
// overshot by up to one step.
void pulse(Transform& t, bool& low, float hi, float lo, float rate, float z) {
  const Vec3 s = t.localScale();
  if (s.x >= hi && !low)
    low = true;
  else if (s.x <= lo && low)
    low = false;
  const float k = rate * Time::deltaTime() * (low ? -1.f : 1.f);
  t.setLocalScale({s.x + k, s.y + k, z});
}
}  // namespace

void busstop_anim::Update() { pulse(transform(), low, 120.f, 100.f, 50.f, 50.f); }
void busstop_anim::describe(TypeBuilder<busstop_anim>& d) { d.field("low", &busstop_anim::low, "shrinking"); }

void destination_anim::Update() { pulse(transform(), low, 6.f, 3.f, 5.f, 3.f); }
void destination_anim::describe(TypeBuilder<destination_anim>& d) {
  d.field("low", &destination_anim::low, "shrinking");
}

void dest_point::Update() {
  // The frame that finds the target only stores it; aiming starts on the next one. A target
  // without children leaves the arrow as it was.
  if (!dest) {
    dest = GameObject::FindWithTag("dest");
    return;
  }
  if (dest->childCount() > 0) transform().LookAt(dest->child(0)->transform().position());
}
void dest_point::describe(TypeBuilder<dest_point>& d) { d.field("dest", &dest_point::dest, "tag dest"); }

void finishpoint::Awake() { rendererComponent_ = gameObject().GetComponent<MeshRenderer>(); }
void finishpoint::Update() {
  // The offset adds up without being wrapped; the default 0.1 in y gains one whole unit every 10
  // s.
  if (rendererComponent_) rendererComponent_->material().mainTextureOffset += offsetSpeed * Time::deltaTime();
}
void finishpoint::describe(TypeBuilder<finishpoint>& d) {
  d.field("offsetSpeed", &finishpoint::offsetSpeed, "texture offsets per second");
}

void go_sound::Awake() {
  if (auto* src = gameObject().GetComponent<AudioSource>(); src && clip) src->PlayOneShot(clip);
}
void go_sound::describe(TypeBuilder<go_sound>& d) { d.field("clip", &go_sound::clip, "played once"); }

}  // namespace cb
