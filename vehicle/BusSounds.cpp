/*
 * Turns the state of the car, its doors and the cockpit into sound each frame. Awake fills in
 * clips and builds the child sources; Update then feeds the engine synth, plays one-shots when a
 * state changes, and switches the looping sounds on and off through loopWhile. Changes are found
 * by comparing with values kept from the previous frame, so each updater must finish by storing
 * the new state. Collisions arrive separately and share the one-shot source with engine start and
 * stop.
 */
#include "vehicle/BusSounds.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/rccCustomControl.h"

namespace cb {
namespace {

// A clip that is already assigned is kept; only empty ones get the default.
void orLoad(AudioClipRef& c, const char* name) {
  if (!c) c = AudioClip::load(name);
}

}  // namespace

// Without a parent the source becomes a child of the bus at `local`; with one, `local` is ignored.
AudioSource* BusSounds::makeSource(const char* name, const Vec3& local, float minDistance, float maxDistance,
                                   GameObject* parent) {
  GameObject* g = GameObject::Create(name, parent ? parent : &gameObject());
  if (!parent) g->transform().setLocalPosition(local);
  auto* s = g->AddComponent<AudioSource>();
  s->spatialBlend = 1.f;
  s->minDistance = minDistance;
  s->maxDistance = maxDistance;
  return s;
}

void BusSounds::Awake() {
  orLoad(startClip, "bus_engine_start");
  orLoad(stopClip, "bus_engine_stop");
  orLoad(brakeClip, "bus_brake");
  orLoad(doorOpenClip, "bus_door_open");
  orLoad(doorCloseClip, "bus_door_close");
  orLoad(indicatorClip, "bus_indicator");
  orLoad(reverseClip, "bus_reverse_beep");
  orLoad(squealClip, "tyre_squeal");
  orLoad(thudClip, "bus_thud");

  AudioSource* e = makeSource("EngineSound", engineAt, 10.f, 160.f);
  e->synth.kind = SynthKind::Engine;
  e->synth.roughness = roughness;
  e->synth.harmonics = 14;
  // Derived from the cylinder count, so it is the same on every run: 6 cylinders give 47531.
  e->synth.seed = static_cast<uint32_t>(cylinders * 7919 + 17);
  e->loop = true;
  engine_ = e;
  oneShots_ = makeSource("BodySounds", {0, 1.5f, 0}, 10.f, 120.f);
  brake_ = makeSource("BrakeSound", {0, 0.8f, 0}, 8.f, 100.f);
  indicator_ = makeSource("IndicatorSound", {0, 1.5f, 3.f}, 4.f, 40.f);
  indicator_->clip = indicatorClip;
  indicator_->loop = true;
  reverse_ = makeSource("ReverseBeeper", rearAt, 6.f, 90.f);
  reverse_->clip = reverseClip;
  reverse_->loop = true;
  squeal_ = makeSource("TyreSound", {0, 0.3f, 0}, 10.f, 150.f);
  squeal_->clip = squealClip;
  squeal_->loop = true;
  for (auto& d : doors) {
    // The hiss sits at the door (a child of the bus root at the door's place).
    GameObject* door = d.get();
    // The door's world position is converted because makeSource expects a bus-local one. The
    // source hangs on the bus, not the door, so hiding the door object does not deactivate it.
    AudioSource* s = makeSource("DoorSound", door ? transform().InverseTransformPoint(door->transform().position())
                                                  : Vec3(1.2f, 1.5f, 3.f),
                                6.f, 60.f);
    // Unset doors get an entry too, which keeps both lists in step with doors by index. Recording
    // the present state stops a door that is already open from hissing on the first frame.
    doorSources_.emplace_back(s);
    doorOpen_.push_back(door && door->activeSelf());
  }
}

// The synth keeps its last frequency after a stop, hence the check that it is playing.
float BusSounds::engineFiringHz() const {
  AudioSource* e = engine_.get();
  return e && e->clipPlaying() ? e->synth.firingHz : 0.f;
}

AudioSource* BusSounds::engineSource() const { return engine_.get(); }

// Volume follows every frame, but Play and Stop are called only on a change; calling Play each
// frame would keep restarting the loop.
void BusSounds::loopWhile(const Ref<AudioSource>& r, bool on, float volume) {
  AudioSource* s = r.get();
  if (!s) return;
  s->volume = volume;
  if (on && !s->clipPlaying()) s->Play();
  if (!on && s->clipPlaying()) s->Stop();
}

void BusSounds::updateEngine(CarController& car) {
  AudioSource* e = engine_.get();
  if (!e) return;
  // wasRunning_ starts false, so an engine already running at the first update also plays the
  // start clip.
  if (car.engineRunning && !wasRunning_ && oneShots_ && startClip) oneShots_->PlayOneShot(startClip, 0.9f);
  if (!car.engineRunning && wasRunning_ && oneShots_ && stopClip) oneShots_->PlayOneShot(stopClip, 0.8f);
  wasRunning_ = car.engineRunning;
  // The floors of 1 keep the divisions below from dividing by zero when the rev limits are unset
  // or equal.
  const float idle = std::max(1.f, car.minEngineRPM);
  const float range = std::max(1.f, car.maxEngineRPM - idle);
  const float rpm = car.engineRPM;
  // The loop ends by revs, not by engineRunning, so it is still heard while the engine winds down
  // after being switched off.
  if (rpm < 20.f) {
    if (e->clipPlaying()) e->Stop();
    return;
  }
  // A four-stroke cylinder fires once in two turns: 600 rpm with 6 cylinders is 10 turns a second
  // times 3, or 30 Hz.
  e->synth.firingHz = rpm / 60.f * static_cast<float>(std::max(1, cylinders)) / 2.f;
  e->synth.load = car.engineLoad;
  // Winding down (or up) below idle the engine fades; above, louder with revs and load.
  const float spin = std::clamp(rpm / idle, 0.f, 1.f);
  const float revs = std::clamp((rpm - idle) / range, 0.f, 1.f);
  // With volume 0.8, spin 1, revs 0.5 and load 1 this is 0.8 × (0.3 + 0.175 + 0.35) = 0.66.
  e->volume = std::clamp(engineVolume * spin * (0.3f + 0.35f * revs + 0.35f * car.engineLoad), 0.f, 1.f);
  if (!e->clipPlaying()) e->Play();
}

void BusSounds::updateBrakes(CarController& car, float dt) {
  sinceHiss_ += dt;
  const bool braking = car.brakeInput > 0.3f || car.handbrakeInput > 0.3f || AddBrakeTorque::isHandBrake;
  // Must be read before the next line, which clears brakeHeld_ as soon as braking ends. A tap of
  // 0.35 s or less gives no hiss.
  const bool released = !braking && brakeHeld_ > 0.35f;
  brakeHeld_ = braking ? brakeHeld_ + dt : 0.f;
  // The air brake exhausts when the pedal is let off, and the bus sighs as it
  // comes to rest after driving.
  if (car.speed > 6.f) movingFor_ += dt;
  // Read before movingFor_ is cleared below. Speeds between 0.8 and 6 neither add to the time nor
  // clear it, so a slow roll to a halt still counts.
  const bool cameToRest = car.speed < 0.8f && movingFor_ > 1.f;
  if (car.speed < 0.8f) movingFor_ = 0.f;
  // A release and a stop in the same frame make one hiss, at the louder level. An event within 1.5
  // s of the last hiss is dropped, not delayed.
  if ((released || cameToRest) && sinceHiss_ > 1.5f && brake_ && brakeClip) {
    brake_->PlayOneShot(brakeClip, cameToRest ? 0.9f : 0.7f);
    sinceHiss_ = 0.f;
  }
}

void BusSounds::updateDoors() {
  // The second bound covers doors added to the list after Awake, which have no source.
  for (size_t i = 0; i < doors.size() && i < doorSources_.size(); ++i) {
    GameObject* d = doors[i].get();
    const bool open = d && d->activeSelf();
    if (open != doorOpen_[i]) {
      if (AudioSource* s = doorSources_[i].get()) {
        const AudioClipRef& c = open ? doorOpenClip : doorCloseClip;
        if (c) s->PlayOneShot(c, 1.f);
      }
      doorOpen_[i] = open;
    }
  }
}

void BusSounds::updateIndicator(float dt) {
  // The cockpit may be hidden when the bus wakes (the controls show later):
  // look for it again every second until it is there.
  lookAgainIn_ -= dt;
  if (!cockpit_.get() && lookAgainIn_ <= 0.f) {
    lookAgainIn_ = 1.f;
    if (GameObject* g = GameObject::Find("RCC Customized Control"))
      if (auto* c = g->GetComponent<rccCustomControl>()) cockpit_ = Ref<Component>(c);
  }
  // An unset cockpit casts to null, which keeps the tick silent.
  auto* cc = dynamic_cast<rccCustomControl*>(cockpit_.get());
  loopWhile(indicator_, cc && cc->indicatorSide() != 0, 0.7f);
}

void BusSounds::Update() {
  CarController* car = gameObject().GetComponent<CarController>();
  if (!car) return;
  const float dt = Time::deltaTime();
  updateEngine(*car);
  updateBrakes(*car, dt);
  updateDoors();
  // Unscaled time lets the search for the cockpit go on while the time scale is 0.
  updateIndicator(Time::unscaledDeltaTime());
  loopWhile(reverse_, car->engineRunning && car->direction < 0 && !car->changingGear, 0.9f);
  // Tyres squeal while the bus slides sideways faster than squealSlip.
  float slide = 0.f;
  if (Rigidbody* rb = car->rigid(); rb && car->speed > 12.f) {
    slide = std::abs(glm::dot(rb->velocity(), transform().right()));
  }
  // Rises from 0 at squealSlip to 1 at 3 m/s above it: with 1.6, a slide of 3.1 m/s gives 0.5 and
  // a volume of 0.5.
  const float squeal = std::clamp((slide - squealSlip) / 3.f, 0.f, 1.f);
  loopWhile(squeal_, squeal > 0.f, 0.2f + 0.6f * squeal);
}

void BusSounds::OnCollisionEnter(const Collision& c) {
  // Only the speed along the contact normal counts, so scraping along a wall is quieter than
  // driving into it.
  const float closing = std::abs(glm::dot(c.relativeVelocity, c.normal));
  if (closing < thudSpeed || !oneShots_ || !thudClip) return;
  // Impulse over what a 5 m/s knock of this bus would take: a light touch is a
  // soft knock, a crash a full thud.
  const Rigidbody* own = gameObject().GetComponent<Rigidbody>();
  const float mass = own ? own->mass : 8000.f;
  // Fixed and kinematic partners count as having the bus's own mass, so hitting a wall at 5 m/s
  // gives exactly `full`.
  const float other = c.rigidbody && !c.rigidbody->isKinematic() ? c.rigidbody->mass : mass;
  // For 8000 kg against 2000 kg at 5 m/s this is 8000 against a full 20000, so the volume is 0.15
  // + 0.85 × 0.4 = 0.49.
  const float impulse = closing * mass * other / (mass + other);
  const float full = 5.f * mass * 0.5f;
  oneShots_->PlayOneShot(thudClip, std::clamp(0.15f + 0.85f * impulse / full, 0.15f, 1.f));
}

void BusSounds::describe(TypeBuilder<BusSounds>& d) {
  d.field("cylinders", &BusSounds::cylinders, "four-stroke cylinders");
  d.field("engineVolume", &BusSounds::engineVolume, "0..1 at full load");
  d.field("roughness", &BusSounds::roughness, "0..1");
  d.field("engineAt", &BusSounds::engineAt, "local position of the engine");
  d.field("rearAt", &BusSounds::rearAt, "local position of the reverse beeper");
  d.field("doors", &BusSounds::doors, "open-door looks");
  d.field("squealSlip", &BusSounds::squealSlip, "m/s sideways");
  d.field("thudSpeed", &BusSounds::thudSpeed, "m/s closing speed");
  d.field("startClip", &BusSounds::startClip, "engine start");
  d.field("stopClip", &BusSounds::stopClip, "engine stop");
  d.field("brakeClip", &BusSounds::brakeClip, "air-brake release");
  d.field("doorOpenClip", &BusSounds::doorOpenClip, "doors opening");
  d.field("doorCloseClip", &BusSounds::doorCloseClip, "doors closing");
  d.field("indicatorClip", &BusSounds::indicatorClip, "indicator tick");
  d.field("reverseClip", &BusSounds::reverseClip, "reversing beep");
  d.field("squealClip", &BusSounds::squealClip, "tyre squeal");
  d.field("thudClip", &BusSounds::thudClip, "a knock against something");
}

}  // namespace cb
