#pragma once
// A small animation controller: named boolean parameters, and a procedural
// walk cycle that swings the limbs named "LegL", "LegR", "ArmL", "ArmR"
// (direct children) while "walk" is true; standing, the limbs ease back to
// their rest pose. The street characters walk with it; the cockpit stops one
// by disabling the component. Callers use this type (GetComponent<Animator>).
//
// Named states (the scene's `states`) are short loops a UI element plays:
// Play("HandAnimation") starts one from its beginning; it moves the element's
// RectTransform from where it stood by `move` reference pixels and back,
// once every `period` seconds of game time, until another state plays.
//
// Inverse kinematics for the arms: in LateUpdate the controller calls
// OnAnimatorIK on the components of its object that take it (AnimatorIKHandler),
// then bends each arm whose hand goal has a weight towards the goal with the
// two-bone solver: the chain is the descendants "UpperArmL" > "ForeArmL" >
// "HandL" (and R), the elbow bending towards the hint.
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

/// One named state: a there-and-back move of a UI element.
struct AnimatorState {
  std::string name;
  Vec2 move{0, 0};      ///< reference pixels at the far end of the loop
  float period = 0.8f;  ///< seconds of one there-and-back
  static void describe(TypeBuilder<AnimatorState>& d);
};

enum class AvatarIKGoal { LeftHand, RightHand };
enum class AvatarIKHint { LeftElbow, RightElbow };

/// A component that sets the arms' goals in the controller's IK pass.
class AnimatorIKHandler {
 public:
  virtual ~AnimatorIKHandler() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;  ///< the states Play can start, by name
  float strideDegrees = 30.f;  ///< largest leg swing either way, degrees
  float stepsPerSecond = 1.8f; ///< full walk cycles per second when walking on the spot
  float legLength = 0.88f;     ///< metres from hip to sole: a cycle (two steps) covers
                               ///< 4 * legLength * sin(strideDegrees), so moving
                               ///< characters step at their speed and their feet do not slide

  /// A fall clip instead of the walk: above 0 the object tips over about its
  /// own x axis to this angle, degrees, within `fallSeconds` of being enabled
  /// (cones and barriers that are disabled until hit).
  float fallDegrees = 0.f;
  float fallSeconds = 0.4f;

  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  /// Current swing of the left leg, degrees (positive forward).
  float legSwing() const { return swing_; }
  /// Metres one walk cycle covers.
  float cycleLength() const;

  /// Plays the state named `state` from its start; an unknown name logs a
  /// warning and leaves the current state playing.
  void Play(const std::string& state);
  /// The state playing, or empty.
  const std::string& playing() const;
  /// Seconds since the playing state started.
  float stateTime() const { return stateTime_; }

  // IK goals and hints (world space), weights 0..1; read in the IK pass.
  void SetIKPosition(AvatarIKGoal g, const Vec3& p) { goal(g).position = p; }
  void SetIKRotation(AvatarIKGoal g, const Quat& q) { goal(g).rotation = q; }
  void SetIKPositionWeight(AvatarIKGoal g, float w) { goal(g).positionWeight = w; }
  void SetIKRotationWeight(AvatarIKGoal g, float w) { goal(g).rotationWeight = w; }
  void SetIKHintPosition(AvatarIKHint h, const Vec3& p) { hint(h).position = p; }
  void SetIKHintPositionWeight(AvatarIKHint h, float w) { hint(h).weight = w; }

  void Update() override;
  void LateUpdate() override;

  static void describe(TypeBuilder<Animator>& d);

  static constexpr size_t kLimbCount = 4;

 private:
  struct IKGoal {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };
  struct IKHint {
    Vec3 position{0, 0, 0};
    float weight = 0;
  };
  struct Arm {
    Ref<GameObject> upper, fore, hand;
    Quat upperRest{1, 0, 0, 0}, foreRest{1, 0, 0, 0};
    float upperLength = 0, lowerLength = 0;
    bool found = false;
  };
  IKGoal& goal(AvatarIKGoal g) { return goals_[g == AvatarIKGoal::LeftHand ? 0 : 1]; }
  IKHint& hint(AvatarIKHint h) { return hints_[h == AvatarIKHint::LeftElbow ? 0 : 1]; }
  void solveArm(int side);

  IKGoal goals_[2];
  IKHint hints_[2];
  Arm arms_[2];
  int ikState_ = 0;  // 0 not looked at, 1 no IK handler on the object, 2 has one
  std::map<std::string, bool, std::less<>> bools_;
  float phase_ = 0.f;  // radians
  Vec3 lastPos_{0, 0, 0};
  bool hasLast_ = false;
  float swing_ = 0.f;  // degrees
  float fallT_ = -1.f;  // 0..1 through the fall; below 0 before it starts
  Quat restRotation_{1, 0, 0, 0};
  static constexpr float kUnposed = std::numeric_limits<float>::quiet_NaN();
  Ref<GameObject> limbs_[kLimbCount];  // LegL, LegR, ArmL, ArmR
  // The swing each limb was last posed for and the rotation that gave it:
  // while both still hold, the limb already stands as it would be posed.
  // NaN at first: never equal, so each limb is posed once.
  float limbSwing_[kLimbCount] = {kUnposed, kUnposed, kUnposed, kUnposed};
  Quat limbPose_[kLimbCount];
  int state_ = -1;         // index into states, -1 when none plays
  float stateTime_ = 0.f;  // seconds
  Vec2 stateRest_{0, 0};   // the element's position when the state started
};

}  // namespace cb
