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
uint64_t g_nextStamp = 0;

template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::refresh() const {
  const Transform* p = parent_;
  if (p) p->refresh();
  if (stamp_ != 0 && p == madeParent_ && (!p || p->stamp_ == madeParentStamp_) && sameBits(localPosition, madePos_) &&
      sameBits(localRotation, madeRot_) && sameBits(localScale, madeScale_)) [[likely]]
    return;
  remake(p);
}

void Transform::remake(const Transform* p) const {
  // The same products, in the same order, as a walk up the chain would make.
  const Mat4 m = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
                 glm::scale(Mat4(1.f), localScale);
  if (p) {
    world_ = p->world_ * m;
    worldPos_ = Vec3(p->world_ * Vec4(localPosition, 1.f));
    worldRot_ = p->worldRot_ * localRotation;
    worldScale_ = p->worldScale_ * localScale;
  } else {
    world_ = m;
    worldPos_ = localPosition;
    worldRot_ = localRotation;
    worldScale_ = localScale;
  }
  madePos_ = localPosition;
  madeRot_ = localRotation;
  madeScale_ = localScale;
  madeParent_ = p;
  madeParentStamp_ = p ? p->stamp_ : 0;
  stamp_ = ++g_nextStamp;
}

const Mat4& Transform::inverseWorld() const {
  refresh();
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
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  refresh();
  return worldRot_;
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent_;
  localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(const Vec3& d) { setRotation(quatFromEuler(d)); }
Vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation); }
void Transform::setLocalEulerAngles(const Vec3& d) { localRotation = quatFromEuler(d); }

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
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, up));
}

void Transform::Translate(const Vec3& delta, bool self) {
  setPosition(position() + (self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& e, bool self) {
  const Quat q = quatFromEuler(e);
  if (self)
    localRotation = glm::normalize(localRotation * q);
  else
    setRotation(q * rotation());
}

}  // namespace cb
