#pragma once
// A small animation controller: named boolean parameters, and a procedural
// walk cycle that swings the limbs named "LegL", "LegR", "ArmL", "ArmR"
// (direct children) while "walk" is true; standing, the limbs ease back to
// their rest pose. The street characters walk with it; the cockpit stops one
// by disabling the component. Callers use this type (GetComponent<Animator>).
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

class Animator : public Component {
 public:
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
};

}  // namespace cb
