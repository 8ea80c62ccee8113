#pragma once
// Vectors and rotations of the game world. Axes: +Y up, +Z forward, +X right;
// a positive rotation about +Y (yaw) turns forward towards right, as seen from
// above. Angles in the game's API are degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace vec {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 right{1, 0, 0};
}  // namespace vec

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

/// Rotation from Euler angles in degrees, applied Z first, then X, then Y
/// (roll, pitch, yaw), the order a driving game's editor uses.
Quat quatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation; inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
/// Rotation turning +Z to `forward` with +Y as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = vec::up);
/// Moves `current` towards `target` by at most `maxDelta`, never past it.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowards(float current, float target, float maxDelta);
/// Angle in degrees between two directions (0..180).
float angleBetween(const Vec3& a, const Vec3& b);
float clamp01(float v);
float lerp(float a, float b, float t);
/// Shortest signed difference target - current in degrees (-180..180].
float deltaAngle(float current, float target);

}  // namespace cb
