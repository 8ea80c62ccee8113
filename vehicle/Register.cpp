/*
 * Links the component classes to the type registry and keeps their shared static state in order.
 * Registration also installs the function through which the car package reads the steering axis;
 * the reset clears flags only and leaves both the registry and that function alone.
 */
#include "vehicle/Register.h"

#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "session/omni.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/AudioHelpers.h"
#include "vehicle/Bus.h"
#include "vehicle/BusGauges.h"
#include "vehicle/BusLights.h"
#include "vehicle/BusSounds.h"
#include "vehicle/CharacterControl.h"
#include "vehicle/ControlModeView.h"
#include "vehicle/DriverCab.h"
#include "vehicle/GhostSwitch.h"
#include "vehicle/OmniVehicleInput.h"
#include "vehicle/PadSettings.h"
#include "vehicle/UiEffects.h"
#include "vehicle/WheelParts.h"
#include "vehicle/hands.h"
#include "vehicle/onscreen_steer.h"

#include "vehicle/rccCustomControl.h"

namespace cb {

void registerVehicleTypes(TypeRegistry& r) {
  // Each string equals its class name; a new component of this kind needs its own line here to be
  // added to the registry.
  r.add<Bus>("Bus");
  r.add<BusLights>("BusLights");
  r.add<steering>("steering");
  r.add<WheelRotation>("WheelRotation");
  r.add<AddBrakeTorque>("AddBrakeTorque");
  r.add<onscreen_steer>("onscreen_steer");
  r.add<OmniVehicleInput>("OmniVehicleInput");
  r.add<BusSounds>("BusSounds");
  r.add<BusGauges>("BusGauges");
  r.add<ControlModeView>("ControlModeView");
  r.add<PadSettings>("PadSettings");
  r.add<hands>("hands");
  r.add<CharacterControl>("CharacterControl");
  r.add<audio_controller>("audio_controller");
  r.add<musicScript>("musicScript");
  r.add<Blinking>("Blinking");
  r.add<BubbleEffectScript>("BubbleEffectScript");
  r.add<DetectImgOnly>("DetectImgOnly");
  r.add<CabWheel>("CabWheel");
  r.add<HandGrip>("HandGrip");
  r.add<GhostSwitch>("GhostSwitch");
  // A function, not a value: omni::haxis is read at each call, so the car package gets the axis as
  // it is then.
  CarSettings::steeringWheelAxis = [] { return omni::haxis; };
}

void resetVehicleState() {
  // Statics outlive the components that use them, so without this a flag left true would carry
  // over to the next bus.
  AddBrakeTorque::isHandBrake = false;
  AddBrakeTorque::isBreakPreessMe = false;
  rccCustomControl::isHood = false;
}

}  // namespace cb
