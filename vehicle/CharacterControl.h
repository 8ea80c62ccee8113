#pragma once
// A first-person walking character: the mouse turns it (yaw) and tilts its
// child "Camera" (pitch, shown within +-70 degrees; the accumulated pitch
// itself is not clamped, so looking back down from past the limit first
// unwinds the excess); "Horizontal" / "Vertical" walk it at `speed` (x 1.6
// with left shift held) through its character controller, with gravity.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class CharacterController;

class CharacterControl : public Component {
 public:
  float speed = 10.f;         ///< units per second
  float sensitivity = 100.f;  ///< degrees per second per unit of pointer movement

  void Awake() override;
  void Update() override;

  float pitch() const { return xRotation; }
  static void describe(TypeBuilder<CharacterControl>& d);

 private:
  float xRotation = 0.f;  // accumulated pitch, degrees
  Ref<GameObject> cam;
  CharacterController* charController = nullptr;
};

}  // namespace cb
