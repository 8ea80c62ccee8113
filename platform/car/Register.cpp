/*
 * Adds the car package's component types to a registry under fixed string names and puts the
 * shared control mode and tilt sensitivity back to defaults.
 */
#include "platform/car/Register.h"

#include "platform/car/CarCamera.h"
#include "platform/car/CarController.h"
#include "platform/car/CarTouchButton.h"
#include "platform/core/Describe.h"

#include "platform/car/CarSettings.h"

namespace cb {

void registerCarTypes(TypeRegistry& r) {
  r.add<CarController>("CarController");
  r.add<CarTouchButton>("CarTouchButton");
  r.add<CarCamera>("CarCamera");
}

void resetCarState() {
  CarSettings::mode = ControlMode::SteeringWheel;
  CarSettings::tiltSensitivity = 1.f;
}

}  // namespace cb
