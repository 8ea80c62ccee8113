#pragma once
// The bus's vehicle input adapter: every physics step, while the bus is not
// held (omni.can_drive false), feeds omni's shared axes to the car
// controller on the same object as steering, forward, reverse and hand brake.
// While the bus is held the controller keeps the last inputs it was given.
#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class OmniVehicleInput : public Component {
 public:
  void FixedUpdate() override;
  static void describe(TypeBuilder<OmniVehicleInput>& d);
};

}  // namespace cb
