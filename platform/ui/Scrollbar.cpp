/*
 * Maps pointer positions along a bar to a value and places the handle through its anchors. Presses
 * and drags go through valueAt and setValue, which snaps, moves the handle and then fires the
 * event; SetValueWithoutNotify leaves the event out. The handle covers a share of the bar, so the
 * value runs over only the remaining length.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/SelectableDescribe.h"

namespace cb {

float Scrollbar::snap(float v) const {
  v = std::clamp(v, 0.f, 1.f);
  // Steps include both ends, hence the minus one: with five steps 0.6 becomes 0.5. A count of 1
  // would divide by zero and is treated as continuous.
  if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
  return v;
}

void Scrollbar::SetValueWithoutNotify(float v) {
  value_ = snap(v);
  updateVisuals();
}

void Scrollbar::setValue(float v) {
  const float nv = snap(v);
  // The snapped value is compared, so dragging within one step fires nothing. It also ends the
  // loop when a listener sets the same value again.
  if (nv == value_) return;
  SetValueWithoutNotify(nv);
  onValueChanged.Invoke(Value(value_));
}

void Scrollbar::updateVisuals() {
  auto* rt = handleRect ? handleRect->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  const float s = std::clamp(size, 0.f, 1.f);
  // Value 0.5 with size 0.2 covers 0.4 to 0.6 of the parent.
  float a = value_ * (1 - s), b = a + s;
  const bool vert = direction == SlideDirection::BottomToTop || direction == SlideDirection::TopToBottom;
  if (direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom) {
    // Reversed directions mirror the span, and the ends swap so that a stays the lower: 0.2 to 0.4
    // becomes 0.6 to 0.8.
    const float na = 1 - b;
    b = 1 - a;
    a = na;
  }
  const int axis = vert ? 1 : 0;
  rt->anchorMin[axis] = a;
  rt->anchorMax[axis] = b;
}

Rect Scrollbar::slideArea() const {
  // The handle's anchors are fractions of its parent, so the pointer is measured against that same
  // rectangle.
  if (GameObject* h = handleRect.get(); h && h->parent())
    if (auto* rt = h->parent()->GetComponent<RectTransform>()) return rt->screenRect();
  auto* rt = gameObject().GetComponent<RectTransform>();
  return rt ? rt->screenRect() : Rect{};
}

// The value that puts the handle's centre at the point.
float Scrollbar::valueAt(Vec2 p) const {
  const float s = std::clamp(size, 0.f, 1.f);
  // A handle that fills the bar has no room to move, and 1 - s would be zero below.
  if (s >= 1) return 0;
  const float f = slideFraction(direction, slideArea(), p);
  // The result can fall outside 0..1 near the ends; snap clamps it once the grab offset is taken
  // off.
  return (f - s / 2) / (1 - s);
}

void Scrollbar::pointerDown(const PointerEvent& e) {
  Selectable::pointerDown(e);
  // Grabbing the handle keeps the grab point under the pointer; pressing the
  // bar beside it jumps the handle there.
  const float s = std::clamp(size, 0.f, 1.f);
  const float f = slideFraction(direction, slideArea(), e.position);
  const float lo = value_ * (1 - s);
  // Value 0.5 and size 0.2 put the handle at 0.4 to 0.6. A press at 0.55 reads as 0.5625, so the
  // offset is 0.0625 and the value stays 0.5.
  grab_ = (f >= lo && f <= lo + s) ? valueAt(e.position) - value_ : 0.f;
  setValue(valueAt(e.position) - grab_);
}

void Scrollbar::drag(const PointerEvent& e) { setValue(valueAt(e.position) - grab_); }

void Scrollbar::describe(TypeBuilder<Scrollbar>& d) {
  describeSelectable(d);
  d.field("value", &Scrollbar::value_, "0..1");
  d.field("size", &Scrollbar::size, "0..1 of the bar the handle covers");
  d.field("numberOfSteps", &Scrollbar::numberOfSteps, "0 continuous");
  d.field("direction", &Scrollbar::direction, "0 left-to-right, 1 right-to-left, 2 bottom-to-top, 3 top-to-bottom");
  d.field("handleRect", &Scrollbar::handleRect, "the handle");
  d.field("onValueChanged", &Scrollbar::onValueChanged, "operations run on a change (float)");
  d.method("SetValue", &Scrollbar::setValue);
}

}  // namespace cb
