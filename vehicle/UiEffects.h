#pragma once
// Small looks of interface elements. Blinking: while enabled, toggles
// `blink_` every `blink_time` seconds (the first time one half period after
// it was enabled). BubbleEffectScript: while its object is enabled it pulses,
// from 1.13 back to its scale over `AnimTime`, easing in and out, endlessly
// back and forth. DetectImgOnly: touches on the image's pixels with alpha
// below 0.1 pass through.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class Blinking : public Component {
 public:
  Ref<GameObject> blink_;  ///< the object that blinks
  float blink_time = 0.5f;  ///< seconds: half a period

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;
  void Blink();
  static void describe(TypeBuilder<Blinking>& d);
};

class BubbleEffectScript : public Component {
 public:
  float AnimTime = 0.6f;  ///< seconds of one pulse

  void OnEnable() override;
  void PlayPoppingAnimation();
  static void describe(TypeBuilder<BubbleEffectScript>& d);
};

class DetectImgOnly : public Component {
 public:
  void OnEnable() override;
  static void describe(TypeBuilder<DetectImgOnly>& d);
};

}  // namespace cb
