#pragma once
// The JOG profile: any data datagram is a step.
#include <cstdint>
#include <span>

#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class JoggingHandler : public Component {
 public:
  bool jogging_vrx = false;  ///< a step was received (nothing clears it)

  void SendDataStream(std::span<const uint8_t> bytes);
  static void describe(TypeBuilder<JoggingHandler>& d);
};

}  // namespace cb
