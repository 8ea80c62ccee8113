#pragma once
// Position, rotation and scale of a game object relative to its parent.
// World values are computed through the parent chain and kept until a local
// value up the chain changes. The local values change only through their
// setters, which mark the transform and everything below it as moved (a walk
// that stops at whatever is marked already), so a read of a still transform
// costs one flag test and the cached values are exactly the ones the
// products give. Whoever keeps something in step with a transform (the
// physics world posing a collider) can watch it: the first change after the
// watcher last looked tells the watcher once.
#include <cstdint>
#include <string>

#include "platform/core/Math.h"

namespace cb {

class GameObject;
class Transform;

/// Told when a watched transform's world pose may have changed: once per
/// change after the watcher last called Transform::takeMove.
class TransformWatcher {
 public:
  virtual void transformMoved(Transform& t, uint32_t slot) = 0;
  /// The watched transform is being destroyed.
  virtual void transformGone(Transform& t, uint32_t slot) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
  GameObject& owner_;
  Transform* parent_ = nullptr;  // the parent object's transform, set by GameObject
  // The world values below are stale (this transform or one above it
  // changed since they were made). Marked ones have only marked ones below.
  mutable bool dirty_ = true;
  bool movePending_ = false;  // the watcher was told and has not looked yet
  uint32_t watchSlot_ = 0;
  TransformWatcher* watcher_ = nullptr;

 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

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
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& v);
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& v);
  /// All three at once (one change).
  void setLocalPose(const Vec3& position, const Quat& rotation, const Vec3& scale);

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

  /// Tells `w` (with `slot`, the watcher's own number for this transform)
  /// about the next change to this transform's world pose; one watcher at a
  /// time, null to stop. Watching brings the world pose up to date.
  void watch(TransformWatcher* w, uint32_t slot);
  TransformWatcher* watcher() const { return watcher_; }
  uint32_t watchSlot() const { return watchSlot_; }
  /// The watcher has seen the change it was told of: the next one tells it
  /// again. Brings the world pose up to date.
  void takeMove() {
    refresh();
    movePending_ = false;
  }

 private:
  friend class GameObject;
  void refresh() const {
    if (!dirty_) [[likely]]
      return;
    remake();
  }
  void remake() const;
  /// The local pose or parent changed: this and everything below is stale.
  void changed() { markMoved(); }
  void markMoved();
  void setParentTransform(Transform* parent);
  const Mat4& inverseWorld() const;

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable uint64_t stamp_ = 0;  // 0: never made

  // The world values, made from the local values above under madeParent_.
  mutable Mat4 world_{1.f};
  mutable Vec3 worldPos_{0, 0, 0};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable uint64_t inverseStamp_ = 0;
  mutable Mat4 inverse_{1.f};
};

}  // namespace cb
