/*
 * Runs one signal head from a single clock, t_, which starts at offset and grows by the frame
 * time. The phase is worked out from that clock alone, and Update switches lamps and zones only
 * when phaseAt gives a new answer. Between changes Update returns early, on a deadline that
 * noteQuiet sets. Awake has to run first, as it sets the clock, the phase and the first deadline.
 */
#include "route/TrafficLight.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"

namespace cb {
namespace {
void lamp(const Ref<MeshRenderer>& mr, const Color& c, bool lit, float dim) {
  if (!mr) return;
  Material& m = mr->material();
  m.unlit = true;
  const float k = lit ? 1.f : dim;
  // Alpha is fixed at 1, so dimming darkens the colour without making the lamp transparent.
  m.color = {c.r * k, c.g * k, c.b * k, 1.f};
}
}  // namespace

// Where `t` falls in the cycle, 0..cycle(); a negative offset counts back from the end.
float TrafficLight::cyclePos(float t) const {
  const float len = cycle();
  // fmod keeps the sign of t: with a 30 second cycle, -5 stays -5 and becomes 25 below. Callers
  // rule out a zero length first, for which fmod gives NaN.
  float x = std::fmod(t, len);
  if (x < 0) x += len;
  return x;
}

TrafficLight::Phase TrafficLight::phaseAt(float t) const {
  const float len = cycle();
  if (len <= 0.f) return Phase::Green;
  const float x = cyclePos(t);
  // With the default 12, 3 and 15 seconds, green runs from 0 up to 12, amber up to 15 and red up
  // to 30; a boundary belongs to the later phase.
  if (x < greenTime) return Phase::Green;
  if (x < greenTime + amberTime) return Phase::Amber;
  return Phase::Red;
}

float TrafficLight::timeToChange() const {
  const float len = cycle();
  if (len <= 0.f) return 0.f;
  const float x = cyclePos(t_);
  if (x < greenTime) return greenTime - x;
  if (x < greenTime + amberTime) return greenTime + amberTime - x;
  return len - x;
}

void TrafficLight::Awake() {
  t_ = offset;
  phase_ = phaseAt(t_);
  apply(true);
  noteQuiet();
}

void TrafficLight::noteQuiet() {
  quietFor_ = {greenTime, amberTime, redTime};
  // The change is timeToChange() ahead; the margin covers the rounding of
  // that sum (a few units in the last place of t_).
  quietUntil_ = cycle() > 0.f ? t_ + timeToChange() - (0.01f + std::fabs(t_) * 1e-5f) : t_;
}

void TrafficLight::Update() {
  t_ += Time::deltaTime();
  bool quiet = quietFor_.x == greenTime && quietFor_.y == amberTime && quietFor_.z == redTime && t_ < quietUntil_;
  if (cycle() > 0.f && t_ > cycle() * 1000.f) {
    t_ = std::fmod(t_, cycle());  // keep float precision
    // quiet was judged on the old, larger t_, and quietUntil_ is still on that scale, so the phase
    // is checked and a new deadline set.
    quiet = false;
  }
  if (quiet) return;  // the phase cannot have changed yet
  const Phase p = phaseAt(t_);
  if (p != phase_) {
    phase_ = p;
    apply(false);
  }
  noteQuiet();
}

void TrafficLight::apply(bool force) {
  const bool red = phase_ == Phase::Red;
  lamp(redLamp, redColor, red, dim);
  lamp(amberLamp, amberColor, phase_ == Phase::Amber, dim);
  lamp(greenLamp, greenColor, phase_ == Phase::Green, dim);
  // Amber keeps the green zones: a bus already at the line may go on.
  if (!force && applied_ && phase_ == Phase::Amber) return;
  for (const Ref<GameObject>& z : greenZones)
    if (z) z->SetActive(!red);
  for (const Ref<GameObject>& z : redZones)
    if (z) z->SetActive(red);
  applied_ = true;
}

void TrafficLight::describe(TypeBuilder<TrafficLight>& d) {
  d.field("redLamp", &TrafficLight::redLamp, "lamp lit on red");
  d.field("amberLamp", &TrafficLight::amberLamp, "lamp lit on amber");
  d.field("greenLamp", &TrafficLight::greenLamp, "lamp lit on green");
  d.field("redZones", &TrafficLight::redZones, "objects active while red");
  d.field("greenZones", &TrafficLight::greenZones, "objects active on green and amber");
  d.field("greenTime", &TrafficLight::greenTime, "seconds");
  d.field("amberTime", &TrafficLight::amberTime, "seconds");
  d.field("redTime", &TrafficLight::redTime, "seconds");
  d.field("offset", &TrafficLight::offset, "seconds into the cycle at the start");
  d.field("redColor", &TrafficLight::redColor, "colour of the lit red lamp");
  d.field("amberColor", &TrafficLight::amberColor, "colour of the lit amber lamp");
  d.field("greenColor", &TrafficLight::greenColor, "colour of the lit green lamp");
  d.field("dim", &TrafficLight::dim, "unlit lamp brightness, fraction");
}

}  // namespace cb
