#pragma once
// The proximity view: while a hurdle is inside this object's trigger volume
// (around the bus), its camera is placed at this object's child 0 and its
// picture is shown.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameObject;

class CameraMirrorOn : public Component {
 public:
  Ref<GameObject> mirrorView;  ///< the on-screen picture of the proximity view
  Ref<GameObject> mirror;      ///< the proximity view's camera object

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

  static void describe(TypeBuilder<CameraMirrorOn>& d);
};

}  // namespace cb
