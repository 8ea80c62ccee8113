#pragma once
// The CAR profile: a two-byte datagram carries accelerate and brake (held
// until the next two-byte datagram), a datagram of four or more bytes starts
// with the steering float (its sign inverted); 1 or 3 bytes are dropped.
// `steering` follows the received value at rate 6 every frame.
#include <cstdint>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class NetworkHandler;

class CarHandler : public Component {
 public:
  float steering = 0.f;         ///< smoothed steering, -1..1 as the phone reports it, sign inverted
  int race_ = 0;                ///< accelerate byte (0..255)
  int break_ = 0;               ///< brake byte (0..255)
  Ref<NetworkHandler> handler_; ///< the link (the surviving handler when not set)
  float temp_steer = 0.f;       ///< target steering

  void SendDataStream(std::span<const uint8_t> bytes);
  /// The link handler, taken from the surviving instance when not set.
  NetworkHandler* link();

  void Update() override;
  static void describe(TypeBuilder<CarHandler>& d);
};

}  // namespace cb
