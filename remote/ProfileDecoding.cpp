#include "remote/ProfileDecoding.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace cb::remote {

std::optional<float> floatAt(Bytes b, size_t offset) {
  if (b.size() < offset + 4) return std::nullopt;
  const uint32_t u = uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
                     uint32_t(b[offset + 3]) << 24;
  return std::bit_cast<float>(u);
}

bool isReset(Bytes b) { return b.size() >= 2 && b[0] == 0x52 && b[1] == 0x00; }

double roundHalfEven(double v) { return std::nearbyint(v); }  // the default rounding mode is to-nearest-even

Vec3 decodePitchYaw(float f) {
  const double d = f;
  const double x = roundHalfEven(d / 1'000'000.0);
  const double y = (d - x * 1'000'000.0) / 1'000.0;
  return {float(x), float(y), 0.f};
}

Vec3 decodeThreeAngles(float f) {
  // In single precision, as the controller computes: 105,010 / 10,000 = 10.501.
  const float q = f / 10'000.f;
  const float a = float(roundHalfEven(q));
  const float r = (q - std::floor(q)) * 100.f;
  const float c = float(roundHalfEven(r));
  const float s = (r - std::floor(r)) * 100.f;
  const float d = float(roundHalfEven(s));
  return {a * 3.6f, c * 3.6f, d * 3.6f};
}

float smoothToward(float value, float target, float rate, float dt) {
  const float k = std::min(1.f, rate * dt);
  const float next = value + (target - value) * k;
  if (std::isfinite(next)) return next;
  // Two far-apart extremes (say 3e38 and -3e38) overflow in float: the same
  // step in double, kept within float range, so the value never turns into
  // an infinity (and then NaN) that no later datagram could bring back.
  const double d = double(value) + (double(target) - double(value)) * double(k);
  return float(std::clamp(d, double(-FLT_MAX), double(FLT_MAX)));
}

}  // namespace cb::remote
