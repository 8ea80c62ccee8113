/*
 * Works out whether a widget reacts, which tint it shows, and how far along a slide area a point
 * lies. The tint follows the same interactable test that decides whether presses are accepted.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace cb {

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // The walk starts at the widget's own object; disabled groups are passed over.
  for (const GameObject* g = &gameObject(); g; g = g->parent())
    if (auto* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled() && !cg->interactable) return false;
  return true;
}

Color Selectable::tint() const {
  // Tested first, so a widget switched off while held shows as disabled.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

float slideFraction(SlideDirection dir, const Rect& area, Vec2 p) {
  float t = 0;
  switch (dir) {
    case SlideDirection::LeftToRight: t = area.width > 0 ? (p.x - area.x) / area.width : 0; break;
    case SlideDirection::RightToLeft: t = area.width > 0 ? (area.xMax() - p.x) / area.width : 0; break;
    case SlideDirection::BottomToTop: t = area.height > 0 ? (p.y - area.y) / area.height : 0; break;
    case SlideDirection::TopToBottom: t = area.height > 0 ? (area.yMax() - p.y) / area.height : 0; break;
  }
  // Points beyond the ends are held there. Right to left over x 100 to 300, a point at 250 gives
  // 0.25; an area without length gives 0.
  return std::clamp(t, 0.f, 1.f);
}

}  // namespace cb
