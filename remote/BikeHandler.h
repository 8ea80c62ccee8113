#pragma once
// The BIK profile: 8 bytes carry steering and throttle floats, 4 bytes the
// steering alone (signs inverted); both follow their targets at rate 6.
#include <cstdint>
#include <span>

#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class BikeHandler : public Component {
 public:
  float steering = 0.f;
  float accel_ = 0.f;
  float temp_accel = 0.f;  ///< target throttle
  float temp_steer = 0.f;  ///< target steering

  void SendDataStream(std::span<const uint8_t> bytes);
  void Update() override;
  static void describe(TypeBuilder<BikeHandler>& d);
};

}  // namespace cb
