/*
 * Holds a value between two limits and shows it by stretching a fill and moving a handle through
 * their anchors. A press or drag becomes a fraction of the slide area, then a value, and setValue
 * clamps it, updates the visuals and fires the event if it changed. SetValueWithoutNotify takes
 * the same path without the event.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/SelectableDescribe.h"

namespace cb {
namespace {
bool vertical(SlideDirection d) { return d == SlideDirection::BottomToTop || d == SlideDirection::TopToBottom; }
bool reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

// Sets a child's anchors to cover [a, b] of its parent along the slide axis.
void span(GameObject* g, SlideDirection dir, float a, float b) {
  auto* rt = g ? g->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  if (reversed(dir)) {
    // The span is mirrored and its ends swap, so a fill of 0 to 0.3 becomes 0.7 to 1 and grows
    // from the far end.
    const float na = 1 - b, nb = 1 - a;
    a = na;
    b = nb;
  }
  const int axis = vertical(dir) ? 1 : 0;
  rt->anchorMin[axis] = a;
  rt->anchorMax[axis] = b;
}
}  // namespace

float Slider::clampValue(float v) const {
  // The limits may be given in either order, while std::clamp needs the lower one first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = clampValue(v);
  updateVisuals();
}

void Slider::setValue(float v) {
  const float nv = clampValue(v);
  // Compared after clamping and rounding, so pointer moves that end on the same value stay silent.
  if (nv == value_) return;
  SetValueWithoutNotify(nv);
  onValueChanged.Invoke(Value(value_));
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Limits in falling order still work: from 10 down to 0, the
  // value 7 gives 0.3.
  return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

// The described "value" field is bound straight to value_, so it is clamped here and the visuals
// brought into line, without firing the event.
void Slider::Awake() { SetValueWithoutNotify(value_); }

void Slider::updateVisuals() {
  const float t = normalizedValue();
  span(fillRect.get(), direction, 0, t);
  // Both anchors sit at the same point, so the handle's length along the slide comes from its
  // sizeDelta alone.
  span(handleRect.get(), direction, t, t);
}

Rect Slider::slideArea() const {
  // The handle's parent is preferred, then the fill's, since their anchors are fractions of those
  // rectangles. The slider's own rectangle is the last resort.
  for (GameObject* g : {handleRect.get(), fillRect.get()})
    if (g && g->parent())
      if (auto* rt = g->parent()->GetComponent<RectTransform>()) return rt->screenRect();
  auto* rt = gameObject().GetComponent<RectTransform>();
  return rt ? rt->screenRect() : Rect{};
}

void Slider::pointerDown(const PointerEvent& e) {
  Selectable::pointerDown(e);
  // A press acts as a drag at once, so the value jumps to the pointer; unlike the scroll bar, no
  // grab offset is kept.
  drag(e);
}

void Slider::drag(const PointerEvent& e) {
  // With limits 0 and 10, a fraction of 0.3 gives 3. Falling limits make the difference negative
  // and need no special case.
  setValue(minValue + slideFraction(direction, slideArea(), e.position) * (maxValue - minValue));
}

void Slider::describe(TypeBuilder<Slider>& d) {
  describeSelectable(d);
  d.field("minValue", &Slider::minValue, "value at the left end");
  d.field("maxValue", &Slider::maxValue, "value at the right end");
  d.field("wholeNumbers", &Slider::wholeNumbers, "values round to integers");
  d.field("value", &Slider::value_, "between minValue and maxValue");
  d.field("direction", &Slider::direction, "0 left-to-right, 1 right-to-left, 2 bottom-to-top, 3 top-to-bottom");
  d.field("fillRect", &Slider::fillRect, "fill stretched to the value");
  d.field("handleRect", &Slider::handleRect, "handle placed at the value");
  d.field("onValueChanged", &Slider::onValueChanged, "operations run on a change (float)");
  d.method("SetValue", &Slider::setValue);
}

}  // namespace cb
