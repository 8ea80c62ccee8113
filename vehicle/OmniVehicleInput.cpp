#include "vehicle/OmniVehicleInput.h"

#include "platform/car/CarController.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "session/omni.h"

namespace cb {

void OmniVehicleInput::FixedUpdate() {
  if (omni::can_drive) return;
  auto* car = gameObject().GetComponent<CarController>();
  if (!car) return;
  // Forward and reverse share one axis; the controller clamps each input to its range.
  car->SetExternalInputs(omni::haxis, omni::vaxis, -omni::vaxis, omni::hbrake);
}

void OmniVehicleInput::describe(TypeBuilder<OmniVehicleInput>&) {}

}  // namespace cb
