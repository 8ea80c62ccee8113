/*
 * Swings four limb children from one shared walk phase while "walk" is set, and eases them back to
 * rest once it clears.
 */
#include "route/Animator.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"

namespace cb {

// A name that was never set reads as false.
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::Update() {
  const float dt = Time::deltaTime();
  if (GetBool("walk")) {
    // Wrapped at one full turn so the phase stays small; at 2 cycles per second, a 0.1 s frame
    // advances it by a fifth of a turn.
    phase_ = std::fmod(phase_ + dt * stepsPerSecond * 2.f * 3.14159265f, 2.f * 3.14159265f);
    swing_ = strideDegrees * std::sin(phase_);
  } else {
    // Even a full swing settles in a quarter of a second.
    swing_ = moveTowards(swing_, 0.f, strideDegrees * 4.f * dt);
  }
  // Legs swing against each other, arms against their legs.
  const struct {
    const char* limb;
    float sign;
  } limbs[] = {{"LegL", 1.f}, {"LegR", -1.f}, {"ArmL", -0.7f}, {"ArmR", 0.7f}};
  for (const auto& l : limbs)
    if (GameObject* g = gameObject().findChild(l.limb))
      g->transform().localRotation = quatFromEuler({-swing_ * l.sign, 0, 0});
}

void Animator::describe(TypeBuilder<Animator>& d) {
  d.field("strideDegrees", &Animator::strideDegrees, "largest leg swing, degrees");
  d.field("stepsPerSecond", &Animator::stepsPerSecond, "walk cycles per second");
}

}  // namespace cb
