#pragma once
// A coloured rectangle, or a picture (assets/textures/<sprite>.png) tinted by
// the colour. With `alphaHitTestMinimumThreshold` above 0 only the parts of
// the picture at least that opaque take touches (shaped buttons).
#include <string>

#include "platform/ui/Graphic.h"

namespace cb {

class Image : public Graphic {
 public:
  std::string sprite;                       ///< texture name, empty for a plain colour
  float alphaHitTestMinimumThreshold = 0.f;  ///< 0..1
  bool preserveAspect = false;              ///< fit the picture inside without stretching
  /// 0..1 share shown, filled from the left (timers, progress bars).
  float fillAmount = 1.f;

  void draw(UiDrawList& out, const UiPaint& p) const override;
  bool hitAt(Vec2 point, const Rect& rect) const override;

  static void describe(TypeBuilder<Image>& d);
};

}  // namespace cb
