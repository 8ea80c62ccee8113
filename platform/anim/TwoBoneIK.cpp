#include "platform/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

namespace cb {
namespace {
constexpr float kTiny = 1e-6f;

// A unit vector perpendicular to n, as close to `want` as possible.
Vec3 perpendicular(const Vec3& n, const Vec3& want) {
  Vec3 p = want - glm::dot(want, n) * n;
  if (glm::dot(p, p) > kTiny) return glm::normalize(p);
  // No usable hint: any perpendicular (down first, then forward).
  for (Vec3 alt : {Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)}) {
    p = alt - glm::dot(alt, n) * n;
    if (glm::dot(p, p) > kTiny) return glm::normalize(p);
  }
  return Vec3(0, 0, 1);
}
}  // namespace

TwoBonePose solveTwoBone(const Vec3& root, float upper, float lower, const Vec3& goal, const Vec3& hint) {
  TwoBonePose out;
  Vec3 toGoal = goal - root;
  float d = glm::length(toGoal);
  const Vec3 n = d > kTiny ? toGoal / d : perpendicular(Vec3(1, 0, 0), hint - root);
  const float maxReach = upper + lower, minReach = std::fabs(upper - lower);
  out.reached = d <= maxReach + 1e-5f && d >= minReach - 1e-5f;
  d = std::clamp(d, minReach, maxReach);
  // Law of cosines: the shoulder's angle between the goal line and the upper bone.
  float cosA = d > kTiny ? (upper * upper + d * d - lower * lower) / (2.f * upper * d) : 1.f;
  cosA = std::clamp(cosA, -1.f, 1.f);
  const float sinA = std::sqrt(std::max(0.f, 1.f - cosA * cosA));
  const Vec3 side = perpendicular(n, hint - root);
  out.elbow = root + upper * (cosA * n + sinA * side);
  out.hand = root + d * n;
  return out;
}

Quat rotationBetween(const Vec3& from, const Vec3& to) {
  if (glm::dot(from, from) < kTiny || glm::dot(to, to) < kTiny) return Quat(1, 0, 0, 0);
  const Vec3 a = glm::normalize(from), b = glm::normalize(to);
  const float c = glm::dot(a, b);
  if (c < -0.99999f) return glm::angleAxis(3.14159265f, perpendicular(a, Vec3(0, 0, 1)));
  const Vec3 axis = glm::cross(a, b);
  return glm::normalize(Quat(1.f + c, axis.x, axis.y, axis.z));
}

}  // namespace cb
