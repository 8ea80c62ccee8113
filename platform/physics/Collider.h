#pragma once
// Shapes that take part in physics. A solid collider on a Rigidbody's object
// or below it (with no nearer Rigidbody) is part of that body; a solid
// collider with no body is static scenery; a trigger pushes nothing and
// reports trigger enter / stay / exit to the components of both objects (and
// of the bodies they belong to). Enabling and disabling the component adds
// and removes the shape at run time. Changing a collider's size, centre or
// trigger flag (through its setters, which tell the world) takes effect at
// the next physics step or query.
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
  /// Reports overlaps, pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  /// Shape centre in the object's own axes, unscaled units.
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c);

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
  /// A field the shape is made from changed: the world it is in makes the
  /// shape again at its next sync.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
  bool shapeQueued_ = false;                   // in the world's list of changed shapes
  uint32_t watchSlot_ = 0;                     // the world's entry for its transform (own object only)
  PhysicsWorld* world_ = nullptr;              // the world it is registered with
  ShapeKey builtKey_{};                         // what the current shape was made from
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static scenery or a trigger
  Ref<Rigidbody> body_;                         // the body whose compound holds the shape
  uint64_t syncedStamp_ = 0;                    // own object's world stamp when last posed
  Vec3 builtScale_{1, 1, 1};                    // the world scale the own object's shape was made for
  bool registered_ = false;
};

/// A box of `size` (local units, scaled by the object's scale) around `center`.
class BoxCollider : public Collider {
 public:
  ~BoxCollider() override;
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& size);
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<BoxCollider>& d);

 protected:
  std::array<float, 4> shapeSize() const override { return {size_.x, size_.y, size_.z, 0.f}; }

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  ~SphereCollider() override;
  /// Scaled by the largest axis of the object's scale.
  float radius() const { return radius_; }
  void setRadius(float r);
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<SphereCollider>& d);

 protected:
  std::array<float, 4> shapeSize() const override { return {radius_, 0.f, 0.f, 0.f}; }

 private:
  float radius_ = 0.5f;
};

/// A capsule standing along the object's Y axis: `height` end to end.
class CapsuleCollider : public Collider {
 public:
  ~CapsuleCollider() override;
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<CapsuleCollider>& d);

 protected:
  std::array<float, 4> shapeSize() const override { return {radius_, height_, 0.f, 0.f}; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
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
