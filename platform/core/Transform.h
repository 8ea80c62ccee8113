#pragma once
// Position, rotation and scale of a game object relative to its parent.
// World values are computed through the parent chain and kept until a local
// value up the chain changes: each read compares the chain's local poses
// with the ones its cached world values were made from, which costs far
// less than the matrix products, and the cached values are exactly the ones
// the products give.
#include <cstdint>
#include <string>

#include "platform/core/Math.h"

namespace cb {

class GameObject;

class Transform {
  // First, with the local pose and the values its world pose was made from
  // after it: the check that a kept world pose still holds reads these only.
  GameObject& owner_;
  Transform* parent_ = nullptr;  // the parent object's transform, set by GameObject

 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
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

 private:
  // The local values (and parent) the kept world values were made from.
  mutable Vec3 madePos_{0, 0, 0};
  mutable Quat madeRot_{1, 0, 0, 0};
  mutable Vec3 madeScale_{1, 1, 1};
  mutable const Transform* madeParent_ = nullptr;
  mutable uint64_t madeParentStamp_ = 0;
  mutable uint64_t stamp_ = 0;  // 0: never made

 public:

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

  /// Changes whenever the world pose may have changed (this object's local
  /// pose, or that of any parent, or the parent itself): equal stamps mean
  /// an identical world pose and scale.
  uint64_t worldStamp() const {
    refresh();
    return stamp_;
  }

 private:
  friend class GameObject;
  void refresh() const;
  void remake(const Transform* parent) const;
  const Mat4& inverseWorld() const;

  // The world values, made from the local values above under madeParent_.
  mutable Mat4 world_{1.f};
  mutable Vec3 worldPos_{0, 0, 0};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable uint64_t inverseStamp_ = 0;
  mutable Mat4 inverse_{1.f};
};

}  // namespace cb
