/*
 * Swings the element's x and y scale along a sine of unscaled time, so changes to the game's time
 * scale do not affect it.
 */
#include "menu/Pulse.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"

namespace cb {

void Pulse::Update() {
  const double t = Time::unscaledTime();
  // With the defaults the scale runs from 0.94 to 1.06; the 0.05 s floor keeps a period of 0 from
  // dividing by zero.
  const float s = 1.f + amount * static_cast<float>(std::sin(t * 6.283185307 / std::max(0.05f, period)));
  transform().setLocalScale({s, s, 1});
}

void setAnimationOn(GameObject* g, bool on) {
  if (!g) return;
  if (auto* p = g->GetComponent<Pulse>()) p->setEnabled(on);
}

void Pulse::describe(TypeBuilder<Pulse>& d) {
  d.field("amount", &Pulse::amount, "scale swing, fraction of the size");
  d.field("period", &Pulse::period, "seconds of one breath");
}

}  // namespace cb
