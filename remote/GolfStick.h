#pragma once
// The golf club's head: every physics step it sweeps a small sphere ahead;
// a ball it touches (name containing "GolfBall") is renamed "BallHit" and
// struck with the club's force, and the head switches itself off.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class NewBall;
class GyroGolf;

class GolfStick : public Component {
 public:
  Ref<NewBall> new_ball;
  bool make_ball = false;  ///< a new-ball request is pending (cleared 2 s after a hit)
  Ref<GyroGolf> golf_;     ///< source of the force

  void FixedUpdate() override;
  void OnTriggerEnter(Collider* other) override;
  static void describe(TypeBuilder<GolfStick>& d);

 private:
  void hit(GameObject& ball);
};

}  // namespace cb
