#pragma once
// The pause panel's GHOST switch: shows or hides the best earlier run of the
// level as a translucent bus. The option is the installation's, kept in
// config.json ("ghost.show"), not in the saved settings; it applies at once.
// In viewer mode the switch is not offered.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameObject;

class GhostSwitch : public Component {
 public:
  Ref<GameObject> check;  ///< the mark shown while the ghost is on

  void OnEnable() override;
  void Toggle();

  static void describe(TypeBuilder<GhostSwitch>& d);

 private:
  void show();
};

}  // namespace cb
