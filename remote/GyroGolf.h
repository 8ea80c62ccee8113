#pragma once
// The GOL profile: the phone swings a golf club. The club turns toward the
// received orientation at `speed_` degrees a second; swinging down through
// 5 degrees of pitch arms the hitting volume once and asks for a new ball;
// it is re-armed only after the club has been raised past 180 degrees.
#include <cstdint>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class NewBall;

class GyroGolf : public Component {
 public:
  Ref<NewBall> new_ball;
  Ref<GameObject> collider_;      ///< the club's hitting volume
  Ref<GameObject> rotation_obj;   ///< holds the target rotation
  Vec3 angle_{0, 0, 0};           ///< received Euler angles, degrees
  float speed_ = 360.f;           ///< degrees per second the club turns
  Ref<GameObject> cam_;
  Ref<GameObject> p_obj;          ///< parent, taken at start
  float force_ = 0.f;             ///< hitting force
  bool make_ball = false;
  float force_temp = 0.f;

  void SendDataStream(std::span<const uint8_t> bytes);
  void ResetAngle();

  void Start() override;
  void Update() override;
  static void describe(TypeBuilder<GyroGolf>& d);

 protected:
  /// The rotation the club turns toward, from angle_.
  virtual Vec3 targetEuler() const;
  virtual Vec3 decode(float f) const;
  virtual void afterTurn() {}
  virtual void onReset() {}
};

}  // namespace cb
