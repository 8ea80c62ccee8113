#include "platform/core/Math.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace cb {

namespace {
// A turn of `degrees` about `axis`. A turn of exactly +0 (the usual roll and
// yaw of a wheel's spin) is the identity, bit for bit what the sine and
// cosine of zero give, without working them out.
Quat turn(float degrees, const Vec3& axis) {
  if (std::bit_cast<uint32_t>(degrees) == 0) return Quat(1.f, 0.f, 0.f, 0.f);
  return glm::angleAxis(degrees * kDeg2Rad, axis);
}
}  // namespace

Quat quatFromEuler(const Vec3& d) {
  const Quat qx = turn(d.x, vec::right);
  const Quat qy = turn(d.y, vec::up);
  const Quat qz = turn(d.z, vec::forward);
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  if (a >= 359.9995f) a = 0.f;
  return a;
}

Vec3 eulerFromQuat(const Quat& qin) {
  // Rotation matrix of qy*qx*qz; read pitch from the forward-axis row.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
  // m[col][row]
  const float sx = std::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold roll into yaw
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? vec::up : vec::forward, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: the rotated X, Y, Z axes
  return glm::normalize(glm::quat_cast(m));
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDelta || dist == 0.f) return target;
  return current + d / dist * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float angleBetween(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0.f;
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * kRad2Deg;
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float deltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

}  // namespace cb
