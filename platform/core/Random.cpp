#include "platform/core/Random.h"

#include <random>

namespace cb {
namespace {
std::mt19937_64& gen() {
  static std::mt19937_64 g(12345);
  return g;
}
}  // namespace

void Random::seed(uint64_t s) { gen().seed(s); }

float Random::Range(float min, float max) {
  if (max <= min) return min;
  // Built from raw bits so every standard library gives the same sequence.
  const double u = static_cast<double>(gen()() >> 11) * (1.0 / 9007199254740992.0);
  return static_cast<float>(min + (max - min) * u);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(gen()() % span));
}

float Random::value() { return Range(0.f, 1.f); }

}  // namespace cb
