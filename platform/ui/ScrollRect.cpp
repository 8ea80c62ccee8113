/*
 * Keeps a scrolled content object, its normalised position and its optional scroll bars in step.
 * Drags and the setters change the position, and sync also takes it from a bar that has moved;
 * place then turns it into an anchored offset for the content. All the geometry comes from the
 * last layout's screen rectangles, so sync belongs after a layout.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace cb {
namespace {
Scrollbar* bar(const Ref<GameObject>& g) { return g ? g->GetComponent<Scrollbar>() : nullptr; }
}  // namespace

void ScrollRect::setHorizontalNormalizedPosition(float v) {
  hpos_ = std::clamp(v, 0.f, 1.f);
  place();
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
  vpos_ = std::clamp(v, 0.f, 1.f);
  place();
}

void ScrollRect::drag(const PointerEvent& e) {
  auto* view = gameObject().GetComponent<RectTransform>();
  auto* c = content ? content->GetComponent<RectTransform>() : nullptr;
  if (!view || !c) return;
  const Rect v = view->screenRect(), r = c->screenRect();
  // The overhang is the full travel: content 1000 wide in a 400 view has 600, so a drag of 60 to
  // the right lowers the position by 0.1. Content that fits has no travel and would divide by zero
  // or less.
  if (horizontal && r.width > v.width) hpos_ = std::clamp(hpos_ - e.delta.x / (r.width - v.width), 0.f, 1.f);
  if (vertical && r.height > v.height) vpos_ = std::clamp(vpos_ - e.delta.y / (r.height - v.height), 0.f, 1.f);
  dragged_ = true;
  place();
}

// Moves the content so its edges sit where the normalised positions say,
// using the rectangles of the last layout.
void ScrollRect::place() {
  auto* view = gameObject().GetComponent<RectTransform>();
  auto* c = content ? content->GetComponent<RectTransform>() : nullptr;
  if (!view || !c || c->scale() <= 0) return;
  const Rect v = view->screenRect(), r = c->screenRect();
  if (horizontal) {
    // With the view at x 100, an overhang of 600 and position 0.5, the left edge belongs at -200.
    // Content smaller than the view is held at its left edge.
    const float want = v.x - hpos_ * std::max(0.f, r.width - v.width);
    // Screen pixels become reference pixels here. The correction is measured from the last
    // laid-out rectangle, so a layout has to take in one shift before the next is computed, or the
    // same distance is added twice.
    c->anchoredPosition.x += (want - r.x) / c->scale();
  }
  if (vertical) {
    const float want = v.y - vpos_ * std::max(0.f, r.height - v.height);
    c->anchoredPosition.y += (want - r.y) / c->scale();
  }
}

void ScrollRect::sync() {
  auto* view = gameObject().GetComponent<RectTransform>();
  auto* c = content ? content->GetComponent<RectTransform>() : nullptr;
  if (!view || !c) return;
  const Rect v = view->screenRect(), r = c->screenRect();
  if (Scrollbar* h = bar(horizontalScrollbar)) {
    // A value other than the one last seen means the bar was moved from outside, and the content
    // follows. After a drag the content wins instead. Because lastH_ starts at -1, a bar at 0
    // counts as moved on the first sync.
    if (!dragged_ && h->value() != lastH_) hpos_ = h->value();
    h->size = r.width > 0 ? std::clamp(v.width / r.width, 0.f, 1.f) : 1.f;
    h->setValue(hpos_);
    // The value is read back because the bar may snap it: 0.4 on a bar of three steps becomes 0.5.
    // Remembering 0.4 would make the next sync mistake the snapping for a move.
    lastH_ = h->value();
  }
  if (Scrollbar* s = bar(verticalScrollbar)) {
    if (!dragged_ && s->value() != lastV_) vpos_ = s->value();
    s->size = r.height > 0 ? std::clamp(v.height / r.height, 0.f, 1.f) : 1.f;
    s->setValue(vpos_);
    lastV_ = s->value();
  }
  // Cleared only after both bars have been handled, as both tests above depend on it.
  dragged_ = false;
  place();
}

void ScrollRect::describe(TypeBuilder<ScrollRect>& d) {
  d.field("content", &ScrollRect::content, "the moving object (with a RectTransform)");
  d.field("horizontal", &ScrollRect::horizontal, "the content scrolls sideways");
  d.field("vertical", &ScrollRect::vertical, "the content scrolls up and down");
  d.field("horizontalScrollbar", &ScrollRect::horizontalScrollbar, "object with a Scrollbar");
  d.field("verticalScrollbar", &ScrollRect::verticalScrollbar, "object with a Scrollbar");
  d.field("horizontalNormalizedPosition", &ScrollRect::hpos_, "0 left edge .. 1 right edge");
  d.field("verticalNormalizedPosition", &ScrollRect::vpos_, "0 bottom .. 1 top");
}

}  // namespace cb
