#pragma once
// The proximity view: while a hurdle is inside this object's trigger volume
// (around the bus), its camera sits at this object's child 0 and its picture
// is shown. The camera keeps to child 0 every frame, so the picture follows
// the bus however the camera object is parented, and it stays up until the
// last hurdle inside has left the volume.
#include <vector>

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
  void LateUpdate() override;
  void OnDisable() override;

  /// Hurdles inside the volume now.
  size_t hurdlesNear() const { return near_.size(); }

  static void describe(TypeBuilder<CameraMirrorOn>& d);

 private:
  void place();
  void show(bool on);
  void forgetGone();
  std::vector<Ref<GameObject>> near_;  ///< the hurdle objects whose colliders are inside
};

}  // namespace cb
