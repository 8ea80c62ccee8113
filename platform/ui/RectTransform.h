#pragma once
// Where a UI element sits inside its parent: anchors (fractions of the
// parent's rectangle), a pivot, an offset and a size in reference pixels (the
// 1280x720 landscape layout; the canvas scales them to the window). The
// object's transform scale (x, y) scales the element about its pivot, which
// is how panels grow and shrink when they animate.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace cb {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};       ///< 0..1 of the parent, bottom-left corner
  Vec2 anchorMax{0.5f, 0.5f};       ///< 0..1 of the parent, top-right corner
  Vec2 pivot{0.5f, 0.5f};           ///< 0..1 of this rectangle
  Vec2 anchoredPosition{0, 0};      ///< reference pixels from the anchor point to the pivot
  Vec2 sizeDelta{100, 100};         ///< reference pixels added to the anchors' span

  /// Last laid-out rectangle in screen pixels (origin bottom-left), after
  /// scaling; valid from the first UI pass the element was active in.
  const Rect& screenRect() const { return screenRect_; }
  /// Screen pixels per reference pixel here (canvas scale times parents' scales).
  float scale() const { return scale_; }

  /// Set by the UI pass.
  void setLayout(const Rect& r, float scale) {
    screenRect_ = r;
    scale_ = scale;
  }

  static void describe(TypeBuilder<RectTransform>& d);

 private:
  Rect screenRect_;
  float scale_ = 1.f;
};

}  // namespace cb
