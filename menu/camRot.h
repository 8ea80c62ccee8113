#pragma once
// The showroom camera's touch orbit: dragging across the screen (not on a
// button) swings the camera around `target` at its current distance and
// height. Enabled in the showroom, disabled in the garage.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class camRot : public Component {
 public:
  Ref<GameObject> target;   ///< what the camera circles and looks at
  float degreesPerPixel = 0.25f;

  void Update() override;
  static void describe(TypeBuilder<camRot>& d);

 private:
  bool dragging_ = false;
  Vec2 last_{0, 0};
};

}  // namespace cb
