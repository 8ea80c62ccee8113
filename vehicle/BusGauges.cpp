/*
 * Each frame, takes the active player vehicle and turns its state into three labels, two of them
 * with a colour that depends on the state. The two static helpers accept null, so the labels stay
 * valid when there is no vehicle.
 */
#include "vehicle/BusGauges.h"

#include <cmath>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace cb {

// The length of the velocity has no sign, so reversing reads positive too. The factor 3.6 turns
// m/s into km/h: 11.7 m/s gives 42.12, shown as 42.
int BusGauges::speedKmh(const CarController* car) {
  const Rigidbody* rb = car ? car->rigid() : nullptr;
  if (!rb) return 0;
  // The body's own speed, so the gauge reads 0 the moment a stop holds the bus.
  return static_cast<int>(std::lround(glm::length(rb->velocity()) * 3.6f));
}

std::string BusGauges::gearLabel(const CarController* car) {
  // Neutral is tested before the gear number, so it wins whatever currentGear holds.
  if (!car || car->NGear) return "N";
  // While shifting the gauge keeps the gear being left.
  if (car->currentGear < 0) return "R";
  // Forward gears count from 0: currentGear 0 reads D1.
  return "D" + std::to_string(car->currentGear + 1);
}

void BusGauges::Update() {
  const CarController* car = CarSettings::activePlayerVehicle();
  if (Text* t = speedText.get()) t->text = std::to_string(speedKmh(car));
  if (Text* t = gearText.get()) {
    t->text = gearLabel(car);
    // Uses the same tests as gearLabel, so the reverse colour goes with the R label alone.
    t->color = car && !car->NGear && car->currentGear < 0 ? reverseColor : gearColor;
  }
  if (Text* t = engineText.get()) {
    const bool on = car && car->engineRunning;
    t->text = on ? engineOnText : engineOffText;
    t->color = on ? engineOnColor : engineOffColor;
  }
}

void BusGauges::describe(TypeBuilder<BusGauges>& d) {
  d.field("speedText", &BusGauges::speedText, "km/h of the bus's body");
  d.field("gearText", &BusGauges::gearText, "the engaged gear: R, N, D1..");
  d.field("engineText", &BusGauges::engineText, "engine on or off");
  d.field("engineOnText", &BusGauges::engineOnText, "the engine label while it runs");
  d.field("engineOffText", &BusGauges::engineOffText, "the engine label while it is off");
  d.field("engineOnColor", &BusGauges::engineOnColor, "RGBA 0..1");
  d.field("engineOffColor", &BusGauges::engineOffColor, "RGBA 0..1");
  d.field("reverseColor", &BusGauges::reverseColor, "RGBA 0..1");
  d.field("gearColor", &BusGauges::gearColor, "RGBA 0..1");
}

}  // namespace cb
