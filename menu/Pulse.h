#pragma once
// The idle animation of a menu element (a garage icon, a hint, a highlighted
// bottom-bar button): a gentle breathing of its scale on the real clock.
// "Animation on/off" is this component's enabled flag; switched off it leaves
// the scale where it stopped (the garage puts it back to 1).
#include "platform/core/Component.h"

namespace cb {

class GameObject;

class Pulse : public Component {
 public:
  float amount = 0.06f;  ///< scale swing, fraction of the size
  float period = 1.2f;   ///< seconds of one breath

  void Update() override;
  static void describe(TypeBuilder<Pulse>& d);
};

/// Turns the idle animation of `g` on or off (nothing without one).
void setAnimationOn(GameObject* g, bool on);

}  // namespace cb
