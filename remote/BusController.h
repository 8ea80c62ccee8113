#pragma once
// Turns the player's driving intent into omni's shared axes, which the bus's
// vehicle input adapter reads every physics step. In viewer mode it drives
// from the linked remote controller (CAR profile) and otherwise from the game
// pad; outside viewer mode it steers by tilt (a signed square) and takes the
// pedals from the on-screen buttons below. Neutral overrides everything.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class CarHandler;

class BusController : public Component {
 public:
  Ref<CarHandler> remote_;          ///< the car profile (found by the name "CarHandler" when not set)
  Ref<GameObject> onScreenControl;  ///< shown exactly in viewer mode
  bool reverseGear = false;
  bool isnutural = false;           ///< neutral selected
  bool isHandBrake = false;         ///< hand-brake button held

  // On-screen buttons.
  void raceDown();
  void raceUp();
  void reverseBtn();
  void driveBtn();
  void neutralBtn();
  void HandBrakeDown();
  void HandBrakeUp();

  void Start() override;
  void Update() override;
  static void describe(TypeBuilder<BusController>& d);
};

}  // namespace cb
