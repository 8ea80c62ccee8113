#pragma once
// Shows the on-screen steering of the control mode the car controller is in:
// the steering wheel in wheel mode, the < > buttons in buttons mode, the tilt
// objects in tilt mode, none of them for the game pad. Follows a mode change
// from the pause panel on the next frame.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class ControlModeView : public Component {
 public:
  std::vector<Ref<GameObject>> wheel;    ///< shown in wheel mode
  std::vector<Ref<GameObject>> buttons;  ///< shown in buttons mode
  std::vector<Ref<GameObject>> tilt;     ///< shown in tilt mode

  void OnEnable() override { Update(); }
  void Update() override;

  static void describe(TypeBuilder<ControlModeView>& d);
};

}  // namespace cb
