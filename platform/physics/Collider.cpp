/*
 * Builds Bullet shapes from collider settings and keeps the physics world informed about them.
 * Enabling a collider adds it to the current world, and disabling or destroying it removes it from
 * the world that holds it. In between, a setter that really changes a value calls shapeChanged(),
 * which passes the collider to that world. The shape itself comes from makeShape(), which takes
 * the object's scale.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/physics/BulletTypes.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

// Defined here, where the Bullet types are complete, because the header only forward-declares what
// the unique_ptr members own.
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
  // The order is fixed: trigger flag, centre, sizes. A default box gives {0, 0, 0, 0, 1, 1, 1, 0}.
  // A setting missing from this key would not show up when two keys are compared.
  return {isTrigger_ ? 1.f : 0.f, center_.x, center_.y, center_.z, s[0], s[1], s[2], s[3]};
}

void Collider::shapeChanged() {
  // An unregistered collider has nothing to refresh; its stored values are read when a shape is
  // next made.
  if (registered_ && world_) world_->shapeChanged(*this);
}

void Collider::setIsTrigger(bool trigger) {
  // Writing the same value again must not cost a rebuild; the other setters return early for the
  // same reason.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(const Vec3& c) {
  if (c == center_) return;
  center_ = c;
  shapeChanged();
}

void BoxCollider::setSize(const Vec3& size) {
  if (size == size_) return;
  size_ = size;
  shapeChanged();
}

void SphereCollider::setRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (h == height_) return;
  height_ = h;
  shapeChanged();
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void Collider::OnDisable() {
  if (registered_ && world_) world_->remove(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
  // Bullet takes half extents. Size (2, 1, 4) at scale (1, -1, 0.5) gives (1, 0.5, 1): abs undoes
  // mirroring, and the floor keeps a flat box from having zero thickness.
  const Vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vec3(0.001f));
  return std::make_unique<btBoxShape>(bt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes 1.5.
  return std::make_unique<btSphereShape>(std::max(0.001f, radius_ * std::max({s.x, s.y, s.z})));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  const float r = std::max(0.001f, radius_ * std::max(s.x, s.z));
  // X and Z widen the capsule and Y lengthens it, but never below two radii. Radius 0.5 and height
  // 2 at scale (2, 1, 1) give r = 1 and h = 2, leaving a cylinder of length 0.
  const float h = std::max(2 * r, height_ * s.y);
  return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}

// Bound to the setters rather than the fields, so a value written through the description also
// reaches shapeChanged().
void BoxCollider::describe(TypeBuilder<BoxCollider>& d) {
  d.property("isTrigger", &BoxCollider::isTrigger, &BoxCollider::setIsTrigger, "reports overlaps, pushes nothing");
  d.property("center", &BoxCollider::center, &BoxCollider::setCenter, "box centre in the object's axes, units");
  d.property("size", &BoxCollider::size, &BoxCollider::setSize, "edge lengths before the object's scale, units");
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& d) {
  d.property("isTrigger", &SphereCollider::isTrigger, &SphereCollider::setIsTrigger, "reports overlaps, pushes nothing");
  d.property("center", &SphereCollider::center, &SphereCollider::setCenter, "units");
  d.property("radius", &SphereCollider::radius, &SphereCollider::setRadius, "units");
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& d) {
  d.property("isTrigger", &CapsuleCollider::isTrigger, &CapsuleCollider::setIsTrigger, "reports overlaps, pushes nothing");
  d.property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter, "units");
  d.property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius, "units");
  d.property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight, "end to end along Y, units");
}

}  // namespace cb
