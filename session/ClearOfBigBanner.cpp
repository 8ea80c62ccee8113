#include "session/ClearOfBigBanner.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace cb {

float ClearOfBigBanner::anchorFor(Vec2 canvas, Vec2 box, Vec2 offset, Vec2 keepClear, float edgeMargin) {
  if (canvas.x <= 0) return 0.5f;
  const float bottom = canvas.y / 2 + offset.y - box.y / 2;
  float centre = canvas.x / 2;
  if (bottom < keepClear.y) {
    // The box reaches down beside the slot: its left edge keeps clear of it,
    // as far as the right edge allows.
    centre = std::max(centre, keepClear.x + box.x / 2);
    centre = std::max(canvas.x / 2, std::min(centre, canvas.x - edgeMargin - box.x / 2));
  }
  return (centre - offset.x) / canvas.x;
}

void ClearOfBigBanner::OnEnable() { place(); }
void ClearOfBigBanner::Update() { place(); }

void ClearOfBigBanner::place() {
  auto* rt = gameObject().GetComponent<RectTransform>();
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  if (!rt || !canvas || Screen::width <= 0 || Screen::height <= 0) return;
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  const float scale = canvas->scaleFor(w, h);
  if (scale <= 0) return;
  const float a = anchorFor({w / scale, h / scale}, rt->sizeDelta, rt->anchoredPosition, keepClear, edgeMargin);
  // Written only when it changes, so a settled screen is not laid out again.
  if (rt->anchorMin.x != a || rt->anchorMax.x != a) {
    rt->anchorMin.x = a;
    rt->anchorMax.x = a;
  }
}

void ClearOfBigBanner::describe(TypeBuilder<ClearOfBigBanner>& d) {
  d.field("keepClear", &ClearOfBigBanner::keepClear, "reference pixels kept free at the bottom left");
  d.field("edgeMargin", &ClearOfBigBanner::edgeMargin, "reference pixels kept from the right edge");
}

}  // namespace cb
