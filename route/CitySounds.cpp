/*
 * Three components that each create child objects with looping audio sources in Awake and keep
 * them playing from Update. The engine sound turns the car's movement between frames into a
 * smoothed speed, and that into revs, firing rate, load and volume. The ambience layers two
 * filtered noises, and the chatter loops a clip. Sources are held by reference and tested before
 * use, so a lost one just goes silent.
 */
#include "route/CitySounds.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace cb {
namespace {

AudioSource* childSource(GameObject& owner, const char* name) {
  GameObject* g = GameObject::Create(name, &owner);
  return g->AddComponent<AudioSource>();
}

// An FNV-1a hash of the name, mixed with the object's index so that cars sharing a name still get
// different seeds. The unsigned multiplication is meant to wrap.
uint32_t seedOf(const GameObject& g) {
  uint32_t h = 2166136261u;
  for (char c : g.name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h ^ static_cast<uint32_t>(g.id().index);
}

}  // namespace

void TrafficEngineSound::Awake() {
  AudioSource* s = childSource(gameObject(), "EngineSound");
  s->synth.kind = SynthKind::Engine;
  s->synth.harmonics = 8;
  s->synth.roughness = 0.35f;
  s->synth.seed = seedOf(gameObject());
  s->loop = true;
  s->spatialBlend = 1.f;
  s->minDistance = 5.f;
  s->maxDistance = maxDistance;
  s->volume = volume;
  source_ = s;
}

// Gives 0 until Awake has created the source, or once it is gone.
float TrafficEngineSound::firingHz() const {
  AudioSource* s = source_.get();
  return s ? s->synth.firingHz : 0.f;
}

void TrafficEngineSound::Update() {
  AudioSource* s = source_.get();
  if (!s) return;
  const float dt = Time::deltaTime();
  const Vec3 p = transform().position();
  // Speed needs an earlier position and a non-zero time step, so the first frame only records
  // where the car is.
  if (haveLast_ && dt > 0.f) {
    // Takes a unit as a metre: 0.2 units in 0.02 s is 10 units/s, or 36 km/h.
    const float kmh = glm::length(p - last_) / dt * 3.6f;
    // The 150 cap limits the spike when a car is repositioned. A 0.02 s frame closes 8% of the
    // gap, and the clamp stops frames longer than 0.25 s from overshooting.
    kmh_ += (std::min(kmh, 150.f) - kmh_) * std::clamp(dt * 4.f, 0.f, 1.f);
  }
  last_ = p;
  haveLast_ = true;
  const float rpm = std::min(maxRPM, idleRPM + rpmPerKmh * kmh_);
  // Each cylinder of a four-stroke fires every second revolution. With the defaults, standstill
  // gives 850 / 60 * 4 / 2, about 28 Hz, and 50 km/h gives 3100 rpm, about 103 Hz.
  s->synth.firingHz = rpm / 60.f * static_cast<float>(std::max(1, cylinders)) / 2.f;
  s->synth.load = std::clamp(kmh_ / 50.f, 0.f, 1.f) * 0.6f;
  s->volume = volume * (0.6f + 0.4f * std::clamp(kmh_ / 50.f, 0.f, 1.f));
  if (!s->clipPlaying()) s->Play();
}

void TrafficEngineSound::describe(TypeBuilder<TrafficEngineSound>& d) {
  d.field("cylinders", &TrafficEngineSound::cylinders, "firing pulses per revolution of the engine tone");
  d.field("idleRPM", &TrafficEngineSound::idleRPM, "revs at a standstill");
  d.field("rpmPerKmh", &TrafficEngineSound::rpmPerKmh, "revs per km/h");
  d.field("maxRPM", &TrafficEngineSound::maxRPM, "revs at the car's top speed");
  d.field("volume", &TrafficEngineSound::volume, "0..1");
  d.field("maxDistance", &TrafficEngineSound::maxDistance, "units");
}

void CityAmbience::Awake() {
  AudioSource* r = childSource(gameObject(), "CityRumble");
  r->synth.kind = SynthKind::Noise;
  r->synth.lowpassHz = 260.f;
  r->synth.highpassHz = 40.f;
  r->synth.seed = 101;
  r->loop = true;
  AudioSource* a = childSource(gameObject(), "CityAir");
  a->synth.kind = SynthKind::Noise;
  a->synth.lowpassHz = 2500.f;
  a->synth.highpassHz = 600.f;
  a->synth.seed = 202;
  a->loop = true;
  rumble_ = r;
  air_ = a;
  // Sets the volumes and starts both layers now instead of on the first frame.
  Update();
}

void CityAmbience::Update() {
  // Distant traffic swells and settles over half a minute.
  t_ += Time::unscaledDeltaTime();
  // The product of the sines lies within -1..1, so the swell stays between 0.6 and 1; the default
  // volume of 0.12 then moves between 0.072 and 0.12.
  const float swell = 0.8f + 0.2f * std::sin(t_ * 0.21f) * std::sin(t_ * 0.077f + 1.f);
  if (AudioSource* r = rumble_.get()) {
    r->volume = std::clamp(volume * swell, 0.f, 1.f);
    if (!r->clipPlaying()) r->Play();
  }
  if (AudioSource* a = air_.get()) {
    a->volume = std::clamp(volume * 0.35f, 0.f, 1.f);
    if (!a->clipPlaying()) a->Play();
  }
}

void CityAmbience::describe(TypeBuilder<CityAmbience>& d) { d.field("volume", &CityAmbience::volume, "0..1"); }

void StopChatter::Awake() {
  // A clip assigned beforehand wins over the default.
  if (!clip) clip = AudioClip::load("stop_chatter");
  AudioSource* s = childSource(gameObject(), "Chatter");
  s->clip = clip;
  s->loop = true;
  s->volume = volume;
  s->spatialBlend = 1.f;
  s->minDistance = 3.f;
  s->maxDistance = maxDistance;
  source_ = s;
}

void StopChatter::Update() {
  // Restarts whenever the stop is shown again (a hidden source stops).
  if (AudioSource* s = source_.get(); s && !s->clipPlaying()) s->Play();
}

void StopChatter::describe(TypeBuilder<StopChatter>& d) {
  d.field("clip", &StopChatter::clip, "the waiting passengers' chatter");
  d.field("volume", &StopChatter::volume, "0..1");
  d.field("maxDistance", &StopChatter::maxDistance, "units");
}

}  // namespace cb
