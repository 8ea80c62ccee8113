#pragma once
// The driver's-seat view's own parts beside the hands: the steering wheel in
// front of the driver turns with the hands (by the steering angle less the
// 40 degrees a hand takes before it turns with the rim), and each hand shows
// its open or closed model from the animation controller's parameter.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class CabWheel : public Component {
 public:
  Ref<GameObject> driver;  ///< the object carrying `hands`
  /// Degrees of wheel per degree of steering angle beyond the hands' 40.
  float turnRatio = 1.f;

  void Update() override;
  static void describe(TypeBuilder<CabWheel>& d);
};

class HandGrip : public Component {
 public:
  Ref<GameObject> driver;     ///< the object carrying the animation controller
  std::string parameter;      ///< "rightOpen" or "leftOpen"
  Ref<GameObject> open, closed;  ///< the two looks of the hand

  void Update() override;
  static void describe(TypeBuilder<HandGrip>& d);
};

}  // namespace cb
