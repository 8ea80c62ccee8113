#pragma once
// Settings of the car-controller package shared by every vehicle: how the
// player steers on a touch screen, the tilt sensitivity, and which vehicle is
// the player's.
#include <functional>

namespace cb {

class CarController;

enum class ControlMode {
  SteeringWheel = 0,  ///< the on-screen steering wheel, plus the pedal buttons
  TouchButtons = 1,   ///< left / right / throttle / brake buttons
  Tilt = 2,           ///< accelerometer x times the tilt sensitivity, plus the pedal buttons
  Joystick = 3,       ///< external inputs (the game's input adapter feeds them)
};

class CarSettings {
 public:
  static inline ControlMode mode = ControlMode::SteeringWheel;
  static inline float tiltSensitivity = 1.f;  ///< steering per g of sideways tilt
  /// Where the steering-wheel mode reads its axis (-1..1); the game points it
  /// at its on-screen wheel. Reads 0 when unset.
  static inline std::function<float()> steeringWheelAxis;

  static void SetMobileController(ControlMode m) { mode = m; }
  /// The vehicle the player drives: the last player vehicle enabled, null
  /// when it has been disabled or destroyed.
  static CarController* activePlayerVehicle();
};

}  // namespace cb
