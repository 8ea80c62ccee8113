#pragma once
// Queries of the running scene's physics world. Triggers are never hit.
#include <limits>

#include "platform/core/Math.h"

namespace cb {

class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the body the collider belongs to, or null
  Vec3 point{0, 0, 0};             ///< world
  Vec3 normal{0, 0, 0};
  float distance = 0.f;            ///< from the ray's origin (the sphere's centre path for casts)
  GameObject* gameObject() const;  ///< the collider's object
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr int kAllLayers = -1;

  /// Closest solid collider along the ray (direction need not be unit).
  /// An infinite `maxDistance` reaches 100 km.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kAllLayers);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers);
  /// Sweeps a sphere of `radius` along the ray; the first solid collider touched.
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kAllLayers);

  /// Brings the physics world up to date with every transform moved by hand
  /// now. Queries sync by themselves once per phase of the frame; call this
  /// between queries of one phase that must see an object just moved.
  static void SyncTransforms();

  /// World gravity, units/s² (the running world's, or the default).
  static Vec3 gravity();
  static void setGravity(const Vec3& g);
};

}  // namespace cb
