#pragma once
// The root of a screen-space UI. Its children are laid out over the whole
// screen, scaled from the reference resolution to the window's size. A
// disabled canvas draws nothing and takes no touches (the minimap canvas is
// switched this way). Canvases draw in `sortingOrder`, later on top.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};  ///< pixels the layout was made for
  /// 0 scales with the width, 1 with the height, between blends (logarithmic).
  float matchWidthOrHeight = 0.5f;
  /// Instead of matching: the smaller of the width and height scales, so the
  /// whole reference layout fits any window (wider or taller windows get
  /// room at the sides or at the top and bottom).
  bool expand = false;
  int sortingOrder = 0;

  /// Screen pixels per reference pixel at a given screen size.
  float scaleFor(float screenWidth, float screenHeight) const;

  static void describe(TypeBuilder<Canvas>& d);
};

/// Fades and locks a whole subtree: alpha multiplies every graphic below;
/// without `interactable` its widgets ignore the pointer; without
/// `blocksRaycasts` touches go through it.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;  ///< 0..1
  bool interactable = true;
  bool blocksRaycasts = true;

  static void describe(TypeBuilder<CanvasGroup>& d);
};

/// Clips the drawing and the touches of its descendants to its rectangle
/// (scroll views).
class RectMask2D : public Component {
 public:
  static void describe(TypeBuilder<RectMask2D>& d);
};

}  // namespace cb
