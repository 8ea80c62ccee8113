#pragma once
// The game's random numbers: one seeded generator, so a run with the same
// --seed plays out the same way.
#include <cstdint>

namespace cb {

class Random {
 public:
  static void seed(uint64_t s);
  /// Uniform float in [min, max].
  static float Range(float min, float max);
  /// Uniform int in [min, max) (max excluded), min when the range is empty.
  static int Range(int min, int max);
  /// Uniform in [0, 1].
  static float value();
};

}  // namespace cb
