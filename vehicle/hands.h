#pragma once
// The driver's hands on the cab's steering wheel. Every frame the steering
// input becomes a steering angle s = ("Horizontal" + omni.haxis) x 85,
// clamped to +-340 degrees, and the two hand goals move along a chain of grip
// targets around the wheel: a hand turns with the wheel from its rest grip,
// then lets go, slides over to the next grip (open while it travels) and
// closes on arrival. The animation controller's "rightOpen" / "leftOpen"
// open the hands; its IK pass puts the hands on the goals with the elbows
// bent towards the hints. Each goal and its grip targets share one parent
// (local poses are copied between them).
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Transform;

class hands : public Component, public AnimatorIKHandler {
 public:
  Ref<GameObject> leftIkTarget;   ///< the left hand's goal, moved every frame
  Ref<GameObject> leftIkTarget2, leftIkTarget3, leftIkTarget4, leftIkTarget5;  ///< left grips 2..5
  Ref<GameObject> rightIkTarget;  ///< the right hand's goal, moved every frame
  Ref<GameObject> rightIkTarget2, rightIkTarget3, rightIkTarget4, rightIkTarget5;  ///< right grips 2..5
  Ref<GameObject> hintLeft, hintRight;  ///< elbow hint positions

  void Awake() override;
  void Update() override;
  void OnAnimatorIK(int layerIndex) override;

  /// Steering angle of this frame, degrees (-340..340).
  float steerAngle() const { return steerangle; }
  float rightAngle() const { return rightHandAngle; }
  float leftAngle() const { return leftHandAngle; }
  /// The pose rules for one steering angle (what Update does after reading the input).
  void poseFor(float s);

  static void describe(TypeBuilder<hands>& d);

 private:
  Animator* anim = nullptr;
  float ikWeightLeft1 = 1.f, ikWeightRight1 = 1.f;
  float steerangle = 0.f;
  float rightHandAngle = 0.f, leftHandAngle = 0.f;
  Quat rightHandDefaulRot{1, 0, 0, 0}, leftHandDefaulRot{1, 0, 0, 0};
  Vec3 rightHandDefaultPos{0, 0, 0}, leftHandDefaultPos{0, 0, 0};
  Quat rightHandDefaulRot3{1, 0, 0, 0}, leftHandDefaulRot3{1, 0, 0, 0};
  Vec3 rightHandDefaultPos3{0, 0, 0}, leftHandDefaultPos3{0, 0, 0};
  Quat rightHandDefaulRot5{1, 0, 0, 0}, leftHandDefaulRot5{1, 0, 0, 0};
  Vec3 rightHandDefaultPos5{0, 0, 0}, leftHandDefaultPos5{0, 0, 0};
};

}  // namespace cb
