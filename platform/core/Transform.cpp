#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace cb {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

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

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent();
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation : localRotation;
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent();
  localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(const Vec3& d) { setRotation(quatFromEuler(d)); }
Vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation); }
void Transform::setLocalEulerAngles(const Vec3& d) { localRotation = quatFromEuler(d); }

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale : localScale;
}

Vec3 Transform::forward() const { return rotation() * vec::forward; }
Vec3 Transform::right() const { return rotation() * vec::right; }
Vec3 Transform::up() const { return rotation() * vec::up; }

Mat4 Transform::localToWorld() const {
  Mat4 m = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
           glm::scale(Mat4(1.f), localScale);
  const Transform* p = parent();
  return p ? p->localToWorld() * m : m;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorld() * Vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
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
