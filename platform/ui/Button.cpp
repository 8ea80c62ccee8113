/*
 * Turns pointer calls into the button's events, with the base class handling a press or release
 * before the matching event is invoked.
 */
#include "platform/ui/Button.h"

#include "platform/ui/SelectableDescribe.h"

namespace cb {

void Button::pointerDown(const PointerEvent& e) {
  Selectable::pointerDown(e);
  onPointerDown.Invoke();
}

void Button::pointerUp(const PointerEvent& e) {
  Selectable::pointerUp(e);
  onPointerUp.Invoke();
}

void Button::pointerClick(const PointerEvent&) { onClick.Invoke(); }

void Button::Press() {
  // Code can call this at any time, so the state is tested here: a disabled or non-interactable
  // button does nothing.
  if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

void Button::describe(TypeBuilder<Button>& d) {
  describeSelectable(d);
  d.field("onClick", &Button::onClick, "operations run on a click");
  d.field("onPointerDown", &Button::onPointerDown, "operations run when pressed");
  d.field("onPointerUp", &Button::onPointerUp, "operations run when released");
  d.method("Press", &Button::Press);
}

}  // namespace cb
