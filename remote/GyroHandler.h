#pragma once
// The FPS profile: the phone's orientation turns a first-person view. A
// datagram of four or more bytes packs pitch and yaw in one float; "R" resets
// the heading; a single byte 1 shoots.
#include <cstdint>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class GyroHandler : public Component {
 public:
  Vec3 angle_{0, 0, 0};  ///< target Euler angles, degrees
  Ref<GameObject> cam_;    ///< the view camera
  Ref<GameObject> shoot_;  ///< told to "Shoot"
  Ref<GameObject> p_obj;   ///< this object's parent, taken at start

  void SendDataStream(std::span<const uint8_t> bytes);
  /// Turns the parent so this object faces where the camera looks, level.
  void ResetAngle();

  void Start() override;
  void Update() override;
  static void describe(TypeBuilder<GyroHandler>& d);
};

namespace remote {
/// The heading reset shared by the gyro profiles: `parent` gets world Euler
/// angles (0, parent yaw + camera yaw - own yaw, 0).
void resetHeading(GameObject* parent, GameObject* cam, const Transform& own);
/// Turns `from` toward `to` by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
}  // namespace remote

}  // namespace cb
