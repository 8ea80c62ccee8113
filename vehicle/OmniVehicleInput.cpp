#include "vehicle/OmniVehicleInput.h"

#include <algorithm>

#include "platform/car/CarController.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "session/omni.h"

namespace cb {

void OmniVehicleInput::FixedUpdate() {
  if (omni::can_drive) return;
  auto* car = gameObject().GetComponent<CarController>();
  if (!car) return;
  car->SetExternalInputs(std::clamp(omni::haxis, -1.f, 1.f), std::clamp(omni::vaxis, 0.f, 1.f),
                         std::clamp(-omni::vaxis, 0.f, 1.f), std::clamp(omni::hbrake, 0.f, 1.f));
}

void OmniVehicleInput::describe(TypeBuilder<OmniVehicleInput>&) {}

}  // namespace cb
