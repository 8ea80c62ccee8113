#pragma once
// Tweens of an object's uniform scale: from one scale to another over a
// duration with an easing curve, once or looping back and forth. A tween is a
// component on the object it moves (ScaleTween), so it ends with the object;
// Tween::kill stops the object's tweens at once.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameObject;

enum class Ease { Linear, InOutQuad };

/// The eased fraction of t in 0..1.
float ease(Ease e, float t);

class ScaleTween : public Component {
 public:
  Vec3 from{1, 1, 1}, to{1, 1, 1};
  float duration = 1.f;  ///< seconds of scaled game time per leg
  Ease curve = Ease::Linear;
  int loops = 1;         ///< legs to play; -1 endless
  bool yoyo = true;      ///< looping goes back and forth (else restarts from `from`)

  void Update() override;
  /// Legs completed so far.
  int legs() const { return legs_; }
  static void describe(TypeBuilder<ScaleTween>& d);

 private:
  float t_ = 0.f;  // seconds into the current leg
  int legs_ = 0;
};

struct Tween {
  /// Scales `g` from `from` to its scale now over `seconds`, endlessly back
  /// and forth with `curve` (loops -1), or `loops` legs. Replaces a running one.
  static ScaleTween* scaleFrom(GameObject& g, float from, float seconds, Ease curve, int loops = -1);
  /// Stops the object's scale tweens, leaving the scale where it is.
  static void kill(GameObject& g);
};

}  // namespace cb
