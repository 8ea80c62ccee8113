#pragma once
// The chase camera rig: follows the active player vehicle from behind and
// above, turning after it with some lag. Put it on the rig object (which, or
// a child of which, carries the Camera).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class CarController;

class CarCamera : public Component {
 public:
  float distance = 12.f;         ///< behind the vehicle, units
  float height = 5.f;            ///< above the vehicle's origin, units
  float lookHeight = 1.5f;       ///< looks at this point above the origin, units
  float rotationDamping = 3.f;   ///< how fast the rig swings behind, 1/s
  float heightDamping = 2.f;     ///< 1/s

  void LateUpdate() override;
  /// Jumps straight to the resting place behind the vehicle.
  void Snap();

  static void describe(TypeBuilder<CarCamera>& d);

 private:
  Ref<CarController> target_;
  float yaw_ = 0.f;
  float y_ = 0.f;
};

}  // namespace cb
