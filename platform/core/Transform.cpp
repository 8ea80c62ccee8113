/*
 * Keeps a local pose and caches the world matrix, position, rotation and scale made from it.
 * Changes only mark the transform and those below it; world reads call refresh() first, and
 * remake() rebuilds from the parent down. The child list belongs to the owning GameObject, so
 * hierarchy calls are passed on to it.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>

#include "platform/core/GameObject.h"

namespace cb {

size_t Transform::childCount() const { return owner_.childCount(); }

Transform* Transform::GetChild(size_t index) const {
  GameObject* c = owner_.child(index);
  return c ? &c->transform() : nullptr;
}

Transform* Transform::Find(const std::string& path) const {
  GameObject* c = owner_.findChild(path);
  return c ? &c->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.setParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

namespace {
// Shared by all transforms, so each rebuild gets a new number and a cached inverse can tell
// whether it is out of date.
uint64_t g_nextStamp = 0;

template <class T>
bool sameBits(const T& a, const T& b) {
  // Compares bits, not values: 0 and -0 count as different, while storing the same NaN again
  // counts as no change.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

Transform::~Transform() {
  if (watcher_) watcher_->transformGone(*this, watchSlot_);
}

void Transform::watch(TransformWatcher* w, uint32_t slot) {
  // Must come first: markMoved() returns early on a marked transform, so one that was still marked
  // here would not report its next move to the new watcher.
  refresh();
  watcher_ = w;
  watchSlot_ = slot;
  movePending_ = false;
}

void Transform::markMoved() {
  // A marked transform has only marked ones below it (a read of one below
  // first brings this one up to date), so the walk stops there.
  if (dirty_) return;
  dirty_ = true;
  // The watcher gets one notice, however many moves follow, until movePending_ is cleared.
  if (watcher_ && !movePending_) {
    movePending_ = true;
    watcher_->transformMoved(*this, watchSlot_);
  }
  const size_t n = owner_.childCount();
  for (size_t i = 0; i < n; ++i) owner_.child(i)->transform().markMoved();
}

void Transform::setParentTransform(Transform* parent) {
  parent_ = parent;
  changed();
}

void Transform::setLocalPosition(const Vec3& v) {
  // An equal value returns early, which spares the subtree a rebuild and the watcher a notice.
  if (sameBits(v, localPosition_)) return;
  localPosition_ = v;
  changed();
}

void Transform::setLocalRotation(const Quat& q) {
  if (sameBits(q, localRotation_)) return;
  localRotation_ = q;
  changed();
}

void Transform::setLocalScale(const Vec3& v) {
  if (sameBits(v, localScale_)) return;
  localScale_ = v;
  changed();
}

void Transform::setLocalPose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  if (sameBits(position, localPosition_) && sameBits(rotation, localRotation_) && sameBits(scale, localScale_))
    return;
  localPosition_ = position;
  localRotation_ = rotation;
  localScale_ = scale;
  changed();
}

// Const, yet it writes the caches, so even reading a transform can modify it and its ancestors.
void Transform::remake() const {
  const Transform* p = parent_;
  if (p) p->refresh();
  // The same products, in the same order, as a walk up the chain would make.
  const Mat4 m = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.f), localScale_);
  if (p) {
    world_ = p->world_ * m;
    worldPos_ = Vec3(p->world_ * Vec4(localPosition_, 1.f));
    worldRot_ = p->worldRot_ * localRotation_;
    // Multiplied per axis: parent (2,1,1) and local (3,1,1) give (6,1,1). Rotation between the
    // levels is ignored, so under a rotated, unevenly scaled parent only world_ holds the exact
    // shape.
    worldScale_ = p->worldScale_ * localScale_;
  } else {
    world_ = m;
    worldPos_ = localPosition_;
    worldRot_ = localRotation_;
    worldScale_ = localScale_;
  }
  stamp_ = ++g_nextStamp;
  dirty_ = false;
}

const Mat4& Transform::inverseWorld() const {
  refresh();
  // The inverse is computed only when asked for, and at most once per rebuild of the world matrix.
  if (inverseStamp_ != stamp_) {
    inverse_ = glm::inverse(world_);
    inverseStamp_ = stamp_;
  }
  return inverse_;
}

Vec3 Transform::position() const {
  refresh();
  return worldPos_;
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent_;
  // Converted into the parent's space: under an unrotated, unscaled parent at (10,0,0), world
  // (12,0,0) is stored as (2,0,0).
  setLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
  refresh();
  return worldRot_;
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent_;
  // Removes the parent's rotation from the left, as remake() multiplies it back on that side.
  // Normalizing keeps rounding errors from building up over repeated turns.
  setLocalRotation(glm::normalize(p ? glm::inverse(p->rotation()) * world : world));
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(const Vec3& d) { setRotation(quatFromEuler(d)); }
Vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation_); }
void Transform::setLocalEulerAngles(const Vec3& d) { setLocalRotation(quatFromEuler(d)); }

Vec3 Transform::lossyScale() const {
  refresh();
  return worldScale_;
}

Vec3 Transform::forward() const { return rotation() * vec::forward; }
Vec3 Transform::right() const { return rotation() * vec::right; }
Vec3 Transform::up() const { return rotation() * vec::up; }

Mat4 Transform::localToWorld() const {
  refresh();
  return world_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  refresh();
  return Vec3(world_ * Vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(inverseWorld() * Vec4(world, 1.f));
}

Vec3 Transform::TransformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
  return glm::inverse(rotation()) * world;
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  const Vec3 d = target - position();
  // A target at the transform's own position gives no direction, so the rotation is kept.
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, up));
}

void Transform::Translate(const Vec3& delta, bool self) {
  // TransformDirection only rotates, so a move along the transform's own axes is not stretched by
  // its scale.
  setPosition(position() + (self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& e, bool self) {
  const Quat q = quatFromEuler(e);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (self)
    setLocalRotation(glm::normalize(localRotation_ * q));
  else
    setRotation(q * rotation());
}

}  // namespace cb
