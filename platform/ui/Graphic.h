#pragma once
// Something the UI draws in its object's rectangle (an image, a text). A
// graphic with `raycastTarget` takes touches for the widget on its object or
// above it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawList.h"

namespace cb {

/// How the UI pass asks a graphic to draw itself.
struct UiPaint {
  Rect rect;          ///< screen pixels, origin bottom-left
  float scale = 1.f;  ///< screen pixels per reference pixel
  float alpha = 1.f;  ///< the canvas groups' fade above
  Color tint{1, 1, 1, 1};  ///< the widget's state colour (pressed, disabled)
  Rect clip;
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;  ///< takes touches

  virtual void draw(UiDrawList& out, const UiPaint& p) const = 0;
  /// Whether a touch at `point` (inside `rect`) lands on this graphic.
  virtual bool hitAt(Vec2 point, const Rect& rect) const {
    (void)point;
    (void)rect;
    return true;
  }

 protected:
  Color finalColor(const UiPaint& p) const {
    return {color.r * p.tint.r, color.g * p.tint.g, color.b * p.tint.b, color.a * p.tint.a * p.alpha};
  }
};

}  // namespace cb
