#pragma once
// Driving values shared by every driving component without references to
// one another. Not saved; the remote and game-pad bus controller resets them
// when it starts in a level.
#include <cstdint>

namespace cb {

struct omni {
  static inline float haxis = 0.f;        ///< steering, -1 (left) .. 1 (right)
  static inline float vaxis = 0.f;        ///< longitudinal: > 0 accelerates, < 0 brakes
  static inline float steer_angle = 0.f;  ///< on-screen wheel angle, degrees
  static inline float hbrake = 0.f;       ///< hand brake 0..1
  static inline bool can_drive = false;   ///< true while the bus is held: input is ignored
  static inline bool w8 = false;          ///< the simple stop trigger is waiting
  static inline int32_t cswari = 0;       ///< passengers picked up since the last destination
  static inline int32_t tswari = 0;       ///< passengers delivered in total
  static inline int32_t tpicked = 0;      ///< passengers picked up in total

  /// Back to the values at start-up.
  static void reset() {
    haxis = vaxis = steer_angle = hbrake = 0.f;
    can_drive = w8 = false;
    cswari = tswari = tpicked = 0;
  }
};

}  // namespace cb
