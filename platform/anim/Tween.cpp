#include "platform/anim/Tween.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace cb {

float ease(Ease e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (e) {
    case Ease::InOutQuad:
      return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::Linear:
      break;
  }
  return t;
}

void ScaleTween::Update() {
  if (loops >= 0 && legs_ >= loops) return;
  t_ += Time::deltaTime();
  // A leg at a time: a long frame does not skip the turn at the end of one.
  const float d = std::max(duration, 1e-4f);
  if (t_ >= d) {
    t_ = 0.f;
    legs_ += 1;
    if (yoyo) std::swap(from, to);
    transform().setLocalScale(yoyo ? from : to);
    return;
  }
  transform().setLocalScale(from + (to - from) * ease(curve, t_ / d));
}

void ScaleTween::describe(TypeBuilder<ScaleTween>& d) {
  d.field("duration", &ScaleTween::duration, "seconds per leg");
  d.field("loops", &ScaleTween::loops, "legs to play; -1 endless");
}

ScaleTween* Tween::scaleFrom(GameObject& g, float from, float seconds, Ease curve, int loops) {
  kill(g);
  auto* t = g.AddComponent<ScaleTween>();
  t->to = g.transform().localScale();
  t->from = Vec3(from);
  t->duration = seconds;
  t->curve = curve;
  t->loops = loops;
  g.transform().setLocalScale(t->from);
  return t;
}

void Tween::kill(GameObject& g) {
  for (ScaleTween* t : g.GetComponents<ScaleTween>()) {
    t->loops = 0;  // stopped now, gone at the end of the frame
    Destroy(t);
  }
}

}  // namespace cb
