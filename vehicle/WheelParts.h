#pragma once
// Small parts of the bus model: the cab's 3D steering wheel and wheel meshes
// that spin with another wheel.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "vehicle/AddBrakeTorque.h"  // the wheel brake, kept beside the other wheel parts

namespace cb {

template <class T>
class TypeBuilder;

/// Turns the 3D steering wheel with the on-screen wheel (omni.steer_angle,
/// degrees about its own z) while the game runs at normal speed.
class steering : public Component {
 public:
  void Update() override;
  static void describe(TypeBuilder<steering>& d);
};

/// Copies the spin (local x) of the parent of `wheelRotation_`; never steers.
class WheelRotation : public Component {
 public:
  Ref<GameObject> wheelRotation_;
  void Update() override;
  static void describe(TypeBuilder<WheelRotation>& d);
};

}  // namespace cb
