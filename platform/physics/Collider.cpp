#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/physics/BulletTypes.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

Collider::Collider() = default;

Collider::~Collider() {
  // The world that holds it, even when another engine is current.
  if (registered_ && world_) world_->remove(*this);
}

BoxCollider::~BoxCollider() = default;
SphereCollider::~SphereCollider() = default;
CapsuleCollider::~CapsuleCollider() = default;

Rigidbody* Collider::attachedRigidbody() const { return body_.get(); }

Collider::ShapeKey Collider::shapeKey() const {
  const std::array<float, 4> s = shapeSize();
  return {isTrigger ? 1.f : 0.f, center.x, center.y, center.z, s[0], s[1], s[2], s[3]};
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void Collider::OnDisable() {
  if (registered_ && world_) world_->remove(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
  const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(0.001f));
  return std::make_unique<btBoxShape>(bt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  return std::make_unique<btSphereShape>(std::max(0.001f, radius * std::max({s.x, s.y, s.z})));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  const float r = std::max(0.001f, radius * std::max(s.x, s.z));
  const float h = std::max(2 * r, height * s.y);
  return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& d) {
  d.field("isTrigger", &BoxCollider::isTrigger, "reports overlaps, pushes nothing");
  d.field("center", &BoxCollider::center, "box centre in the object's axes, units");
  d.field("size", &BoxCollider::size, "edge lengths before the object's scale, units");
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& d) {
  d.field("isTrigger", &SphereCollider::isTrigger, "reports overlaps, pushes nothing");
  d.field("center", &SphereCollider::center, "units");
  d.field("radius", &SphereCollider::radius, "units");
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& d) {
  d.field("isTrigger", &CapsuleCollider::isTrigger, "reports overlaps, pushes nothing");
  d.field("center", &CapsuleCollider::center, "units");
  d.field("radius", &CapsuleCollider::radius, "units");
  d.field("height", &CapsuleCollider::height, "end to end along Y, units");
}

}  // namespace cb
