#pragma once
// A bare five-tap detector bound to a tap area: taps within half a second
// of one another count up, and from the fifth on each logs
// "Five continuous taps detected!". Game time: frozen while the time scale is 0.
#include <cstdint>

#include "platform/core/Component.h"

namespace cb {

template <class T>
class TypeBuilder;

class TapDetector : public Component {
 public:
  float tapTimeThreshold = 0.5f;  ///< seconds between taps that still count as quick
  float lastTapTime = 0.f;        ///< game time of the last tap
  int32_t tapCount = 0;

  void OnButtonTap();
  static void describe(TypeBuilder<TapDetector>& d);
};

}  // namespace cb
