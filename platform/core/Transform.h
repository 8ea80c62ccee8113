#pragma once
// Position, rotation and scale of a game object relative to its parent.
// World values are computed through the parent chain on demand.
#include <string>

#include "platform/core/Math.h"

namespace cb {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  size_t childCount() const;
  /// Child by index in sibling order; null when out of range.
  Transform* GetChild(size_t index) const;
  /// Direct child by name, or a descendant by a "a/b/c" path; null if absent.
  Transform* Find(const std::string& path) const;
  /// Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  // Local pose (relative to the parent).
  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  // World pose.
  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  Vec3 eulerAngles() const;  ///< world rotation as degrees
  void setEulerAngles(const Vec3& degrees);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(const Vec3& degrees);
  Vec3 lossyScale() const;

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;

  /// Local-to-world matrix (translation * rotation * scale through the chain).
  Mat4 localToWorld() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 InverseTransformDirection(const Vec3& world) const;

  /// Turns forward towards a world point, keeping `up` as the up hint.
  void LookAt(const Vec3& worldTarget, const Vec3& up = vec::up);
  void LookAt(const Transform& target, const Vec3& up = vec::up) { LookAt(target.position(), up); }
  /// Moves in world space, or in the object's own axes when `self` is true.
  void Translate(const Vec3& delta, bool self = true);
  /// Rotates by Euler degrees about the object's own axes (or world axes).
  void Rotate(const Vec3& eulerDegrees, bool self = true);

 private:
  GameObject& owner_;
};

}  // namespace cb
