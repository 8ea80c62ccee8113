#pragma once
// Shapes that take part in physics. A solid collider on a Rigidbody's object
// or below it (with no nearer Rigidbody) is part of that body; a solid
// collider with no body is static scenery; a trigger pushes nothing and
// reports trigger enter / stay / exit to the components of both objects (and
// of the bodies they belong to). Enabling and disabling the component adds
// and removes the shape at run time. Changing a collider's size, centre or
// trigger flag takes effect at the next physics step or query.
#include <array>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class btCollisionShape;
class btCollisionObject;

namespace cb {

template <class T>
class TypeBuilder;
class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
 public:
  bool isTrigger = false;  ///< reports overlaps, pushes nothing
  Vec3 center{0, 0, 0};    ///< shape centre in the object's own axes, unscaled units

  Collider();
  ~Collider() override;

  /// The body this collider moves with (its own object's or a parent's), or null.
  Rigidbody* attachedRigidbody() const;
  const std::string& tag() const { return gameObject().tag; }
  const std::string& name() const { return gameObject().name; }

  void OnEnable() override;
  void OnDisable() override;

  /// The Bullet shape for the object's current world scale (physics internals).
  virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;

  /// The fields a shape is made from (trigger flag, centre, then the shape's
  /// own sizes); the world makes the shape again when they change.
  using ShapeKey = std::array<float, 8>;
  ShapeKey shapeKey() const;

 protected:
  /// Up to four numbers that size the shape (box edges, radius, height).
  virtual std::array<float, 4> shapeSize() const = 0;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;              // the world it is registered with
  ShapeKey builtKey_{};                         // what the current shape was made from
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static scenery or a trigger
  Ref<Rigidbody> body_;                         // the body whose compound holds the shape
  uint64_t syncedStamp_ = 0;                    // own object's world stamp when last posed
  Vec3 syncedCenter_{0, 0, 0};
  bool registered_ = false;
};

/// A box of `size` (local units, scaled by the object's scale) around `center`.
class BoxCollider : public Collider {
 public:
  ~BoxCollider() override;
  Vec3 size{1, 1, 1};
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<BoxCollider>& d);

 protected:
  std::array<float, 4> shapeSize() const override { return {size.x, size.y, size.z, 0.f}; }
};

class SphereCollider : public Collider {
 public:
  ~SphereCollider() override;
  float radius = 0.5f;  ///< scaled by the largest axis of the object's scale
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<SphereCollider>& d);

 protected:
  std::array<float, 4> shapeSize() const override { return {radius, 0.f, 0.f, 0.f}; }
};

/// A capsule standing along the object's Y axis: `height` end to end.
class CapsuleCollider : public Collider {
 public:
  ~CapsuleCollider() override;
  float radius = 0.5f;
  float height = 2.f;
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<CapsuleCollider>& d);

 protected:
  std::array<float, 4> shapeSize() const override { return {radius, height, 0.f, 0.f}; }
};

/// What an OnCollisionEnter receiver learns about the other side.
struct Collision {
  Collider* collider = nullptr;     ///< the other collider
  GameObject* gameObject = nullptr;  ///< its object
  Rigidbody* rigidbody = nullptr;    ///< the body it belongs to, or null
  Vec3 point{0, 0, 0};               ///< a contact point, world
  Vec3 normal{0, 0, 0};              ///< contact normal pointing at the receiver
  Vec3 relativeVelocity{0, 0, 0};    ///< other minus own velocity at first contact, units/s
};

}  // namespace cb
