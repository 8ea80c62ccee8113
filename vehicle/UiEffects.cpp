/*
 * Three independent interface effects, each started by OnEnable: a repeating timer, a scale tween
 * and an image setting. Only the timer is stopped again here.
 */
#include "vehicle/UiEffects.h"

#include "platform/anim/Tween.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace cb {

void Blinking::OnEnable() { InvokeRepeating("Blink", blink_time, blink_time); }
// The name must match the one given to InvokeRepeating, or the timer would run on after disabling.
void Blinking::OnDisable() { CancelInvoke("Blink"); }
void Blinking::OnApplicationQuit() { CancelInvoke("Blink"); }

void Blinking::Blink() {
  // Flips whatever state it finds, so after a stop the object stays as the last tick left it.
  if (GameObject* b = blink_.get()) b->SetActive(!b->activeSelf());
}

void Blinking::describe(TypeBuilder<Blinking>& d) {
  d.field("blink_", &Blinking::blink_, "the object that blinks");
  d.field("blink_time", &Blinking::blink_time, "seconds, half a period");
  d.method("Blink", &Blinking::Blink);
}

void BubbleEffectScript::OnEnable() {
  // Back to full size first: an interrupted pulse could leave another scale, which the new tween
  // would then take as its end point.
  transform().setLocalScale(Vec3(1.f));
  PlayPoppingAnimation();
}

void BubbleEffectScript::PlayPoppingAnimation() { Tween::scaleFrom(gameObject(), 1.13f, AnimTime, Ease::InOutQuad); }

void BubbleEffectScript::describe(TypeBuilder<BubbleEffectScript>& d) {
  d.field("AnimTime", &BubbleEffectScript::AnimTime, "seconds of one pulse");
  d.method("PlayPoppingAnimation", &BubbleEffectScript::PlayPoppingAnimation);
}

void DetectImgOnly::OnEnable() {
  if (Image* img = gameObject().GetComponent<Image>()) img->alphaHitTestMinimumThreshold = 0.1f;
}

void DetectImgOnly::describe(TypeBuilder<DetectImgOnly>&) {}

}  // namespace cb
