/*
 * Keeps the check mark's visibility in step with the on/off state. Clicks go through setIsOn,
 * which stores the state and updates the mark before it fires the event.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/SelectableDescribe.h"

namespace cb {

void Toggle::Awake() { showMark(); }

void Toggle::showMark() {
  if (GameObject* g = graphic.get()) g->SetActive(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showMark();
}

void Toggle::setIsOn(bool on) {
  // An equal value ends here, so a handler that sets the same state again does not loop.
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(Value(on));
}

void Toggle::pointerClick(const PointerEvent&) { setIsOn(!isOn_); }

void Toggle::describe(TypeBuilder<Toggle>& d) {
  describeSelectable(d);
  d.field("isOn", &Toggle::isOn_, "state");
  d.field("graphic", &Toggle::graphic, "check mark shown while on");
  d.field("onValueChanged", &Toggle::onValueChanged, "operations run on a change (bool)");
}

}  // namespace cb
