#pragma once
// A walking capsule: moved by SimpleMove at a speed, falls with gravity,
// slides along walls and climbs steps up to `stepOffset`.
#include <memory>

#include "platform/physics/Collider.h"

namespace cb {

template <class T>
class TypeBuilder;
class PhysicsWorld;

/// A collider of its own kind: triggers see it like any other collider.
class CharacterController : public Collider {
 public:
  // `center` (from Collider) starts at (0, 0.9, 0): the capsule stands on the origin.
  float radius = 0.3f;          ///< units
  float height = 1.8f;          ///< end to end, units
  float stepOffset = 0.3f;      ///< highest step climbed, units

  CharacterController();
  ~CharacterController() override;

  /// Walks at `speed` (units/s; the vertical part is ignored) for this frame,
  /// with gravity. Returns whether the character stands on something.
  bool SimpleMove(const Vec3& speed);
  bool isGrounded() const;

  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  static void describe(TypeBuilder<CharacterController>& d);

  struct State;

 protected:
  std::array<float, 4> shapeSize() const override { return {radius, height, stepOffset, 0.f}; }

 private:
  friend class PhysicsWorld;
  std::unique_ptr<State> st_;
};

}  // namespace cb
