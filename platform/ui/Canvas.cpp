/*
 * Works out how many screen pixels one reference pixel takes, and registers the fields of the
 * canvas, group and rectangle types with their descriptions; RectMask2D registers none.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/ui/RectTransform.h"

namespace cb {

float Canvas::scaleFor(float w, float h) const {
  // A zero or negative size would give a division by zero or a logarithm without a finite value,
  // so the scale falls back to 1.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.f;
  if (expand) return std::min(w / referenceResolution.x, h / referenceResolution.y);
  // Blending logarithms lets opposite changes cancel: 2560x360 on a 1280x720 reference gives 1 and
  // -1, so a match of 0.5 yields scale 1, where averaging 2 and 0.5 would yield 1.25.
  const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  return std::exp2(lerp(lw, lh, clamp01(matchWidthOrHeight)));
}

void Canvas::describe(TypeBuilder<Canvas>& d) {
  d.field("referenceResolution", &Canvas::referenceResolution, "pixels the layout was made for");
  d.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, "0 width .. 1 height");
  d.field("sortingOrder", &Canvas::sortingOrder, "later canvases draw on top");
  d.field("expand", &Canvas::expand, "scale by the smaller of width and height: the layout always fits");
}

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& d) {
  d.field("alpha", &CanvasGroup::alpha, "0..1 fade of everything below");
  d.field("interactable", &CanvasGroup::interactable, "the group's selectables take input");
  d.field("blocksRaycasts", &CanvasGroup::blocksRaycasts, "the group's graphics catch pointer rays");
}

void RectMask2D::describe(TypeBuilder<RectMask2D>&) {}

void RectTransform::describe(TypeBuilder<RectTransform>& d) {
  d.field("anchorMin", &RectTransform::anchorMin, "0..1 of the parent");
  d.field("anchorMax", &RectTransform::anchorMax, "0..1 of the parent");
  d.field("pivot", &RectTransform::pivot, "0..1 of this rectangle");
  d.field("anchoredPosition", &RectTransform::anchoredPosition, "reference pixels");
  d.field("sizeDelta", &RectTransform::sizeDelta, "reference pixels");
}

}  // namespace cb
