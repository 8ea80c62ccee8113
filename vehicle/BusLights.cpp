/*
 * Repaints five lamp meshes every frame from two stored choices, the headlight level and the
 * indicator side, plus the shared brake pedal flag. The setters only store a choice, so it becomes
 * visible at the next Update. Other code can reach the component through ofPlayer.
 */
#include "vehicle/BusLights.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "vehicle/AddBrakeTorque.h"

namespace cb {
namespace {

// A lamp that is unset or has no mesh renderer is skipped, so a model may lack some of them.
void paint(const Ref<GameObject>& g, const Color& c) {
  if (!g) return;
  if (auto* mr = g->GetComponent<MeshRenderer>()) mr->material().color = c;
}

}  // namespace

void BusLights::Update() {
  paint(headLights, head_ == 0 ? offColor : head_ == 1 ? headColor : fullColor);
  paint(tailLights, head_ > 0 ? tailColor : tailOffColor);
  paint(brakeLights, AddBrakeTorque::isBreakPreessMe ? tailColor : tailOffColor);
  // The fraction of the current flash decides: lit in its first half, dark in its second. At 1.5
  // flashes a second, time 0.2 gives 0.3 (lit) and time 0.5 gives 0.75 (dark). The phase comes
  // from the clock, so a newly chosen side may start dark.
  const bool lit = std::fmod(Time::time() * blinkPerSecond, 1.f) < 0.5f;
  paint(indicatorLeft, indicator_ == 1 && lit ? indicatorColor : indicatorOffColor);
  paint(indicatorRight, indicator_ == 2 && lit ? indicatorColor : indicatorOffColor);
}

// Objects tagged Player that are inactive or carry no lamps are passed over; the first match wins.
BusLights* BusLights::ofPlayer() {
  for (GameObject* g : GameObject::FindGameObjectsWithTag("Player"))
    if (g->activeInHierarchy())
      if (auto* l = g->GetComponentInChildren<BusLights>()) return l;
  return nullptr;
}

void BusLights::describe(TypeBuilder<BusLights>& d) {
  d.field("headLights", &BusLights::headLights, "lamp mesh");
  d.field("tailLights", &BusLights::tailLights, "lamp mesh, lit with the headlights");
  d.field("brakeLights", &BusLights::brakeLights, "lamp mesh, lit while the brake pedal is held");
  d.field("indicatorLeft", &BusLights::indicatorLeft, "lamp mesh");
  d.field("indicatorRight", &BusLights::indicatorRight, "lamp mesh");
  d.field("offColor", &BusLights::offColor, "colour of an unlit head lamp");
  d.field("headColor", &BusLights::headColor, "colour of the dipped head lamps");
  d.field("fullColor", &BusLights::fullColor, "colour of the full-beam head lamps");
  d.field("tailColor", &BusLights::tailColor, "colour of the lit tail lamps");
  d.field("tailOffColor", &BusLights::tailOffColor, "colour of an unlit tail lamp");
  d.field("indicatorColor", &BusLights::indicatorColor, "colour of a lit indicator");
  d.field("indicatorOffColor", &BusLights::indicatorOffColor, "colour of an unlit indicator");
  d.field("blinkPerSecond", &BusLights::blinkPerSecond, "flashes a second");
}

}  // namespace cb
