#pragma once
// The holding brake on one wheel of the bus, which is also how the hand
// brake works.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class WheelCollider;

/// Holds its wheel with a fixed brake torque while the player gives no
/// input: 150000 N·m with the hand brake on, 1000 N·m otherwise.
class AddBrakeTorque : public Component {
 public:
  static constexpr float kHandBrakeTorque = 150000.f;  ///< N·m
  static constexpr float kIdleTorque = 1000.f;         ///< N·m

  Ref<WheelCollider> wheel;  ///< taken from the same object on the first step when unset
  float brakeTorque = 0.f;   ///< the torque last applied, N·m
  static inline bool isBreakPreessMe = false;  ///< the brake pedal is held
  static inline bool isHandBrake = false;      ///< the hand brake is on

  void FixedUpdate() override;
  static void describe(TypeBuilder<AddBrakeTorque>& d);
};

}  // namespace cb
