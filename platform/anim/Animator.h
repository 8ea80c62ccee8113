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

  void Update() override;

  static void describe(TypeBuilder<Animator>& d);

  static constexpr size_t kLimbCount = 4;

 private:
  std::map<std::string, bool> bools_;
  float phase_ = 0.f;  // radians
  Vec3 lastPos_{0, 0, 0};
  bool hasLast_ = false;
  float swing_ = 0.f;  // degrees
  float fallT_ = -1.f;  // 0..1 through the fall; below 0 before it starts
  Quat restRotation_{1, 0, 0, 0};
  Ref<GameObject> limbs_[kLimbCount];  // LegL, LegR, ArmL, ArmR
  int state_ = -1;         // index into states, -1 when none plays
  float stateTime_ = 0.f;  // seconds
  Vec2 stateRest_{0, 0};   // the element's position when the state started
};

}  // namespace cb
