#pragma once
// The entry and exit movements of a panel and of the parts of a panel: slides,
// fades, flashes and scales over `AnimDuration`. It plays its entry movement
// by itself each time its object becomes active. Movements run on the real
// clock, so panels still move while the game is frozen (time scale 0).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class CanvasGroup;
class RectTransform;

enum class AnimName {
  FlashAndFadeTopBar,        ///< fades in with a bright flash; fades out
  UpSlidAndFadeBottomBar,    ///< rises from below into place, fading in
  DownSlidAndFadeBottomBar,  ///< drops from above into place, fading in
  LeftSlidAndFadeBottomBar,  ///< slides in from the right towards the left
  RightSlidAndFadeBottomBar, ///< slides in from the left towards the right
  ScrollBarWithFade,         ///< children come in one after another from the side
  ScaleUpDownWithFade        ///< grows past its size and settles, fading in
};

class UiAnmations : public Component {
 public:
  float AnimDuration = 0.3f;  ///< seconds of the panel's transition
  AnimName AnimationName = AnimName::ScaleUpDownWithFade;

  void EnableAnim();
  void DisableAnim();

  void OnEnable() override;
  void Update() override;

  /// 0..1 progress of the running movement; 1 when at rest.
  float progress() const;
  bool entering() const { return entering_; }

  static void describe(TypeBuilder<UiAnmations>& d);

 private:
  struct Rest {
    Ref<GameObject> object;
    Vec2 anchoredPosition{0, 0};
    Vec3 scale{1, 1, 1};
  };
  void recordRest();
  void apply(float t);
  Rest rest_;
  std::vector<Rest> children_;  // resting places, recorded the first time
  bool recorded_ = false;
  bool running_ = false;
  bool entering_ = true;
  double startedAt_ = 0;  // real seconds
};

}  // namespace cb
