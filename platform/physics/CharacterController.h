#pragma once
// A walking capsule: moved by SimpleMove at a speed, falls with gravity,
// slides along walls and climbs steps up to `stepOffset`.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;
class PhysicsWorld;

class CharacterController : public Component {
 public:
  float radius = 0.3f;          ///< units
  float height = 1.8f;          ///< end to end, units
  Vec3 center{0, 0.9f, 0};      ///< capsule centre above the object's origin
  float stepOffset = 0.3f;      ///< highest step climbed, units

  CharacterController();
  ~CharacterController() override;

  /// Walks at `speed` (units/s; the vertical part is ignored) for this frame,
  /// with gravity. Returns whether the character stands on something.
  bool SimpleMove(const Vec3& speed);
  bool isGrounded() const;

  void OnEnable() override;
  void OnDisable() override;

  static void describe(TypeBuilder<CharacterController>& d);

  struct State;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<State> st_;
};

}  // namespace cb
