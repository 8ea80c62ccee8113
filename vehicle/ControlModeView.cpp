/*
 * Matches three lists of objects to the current control mode on each update, without keeping a
 * copy of the mode.
 */
#include "vehicle/ControlModeView.h"

#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"

namespace cb {

void ControlModeView::Update() {
  const ControlMode m = CarSettings::mode;
  auto show = [](std::vector<Ref<GameObject>>& list, bool on) {
    // Unset references are skipped, and SetActive is called only on a real change although this
    // runs every frame.
    for (auto& r : list)
      if (GameObject* g = r.get(); g && g->activeSelf() != on) g->SetActive(on);
  };
  show(wheel, m == ControlMode::SteeringWheel);
  show(buttons, m == ControlMode::TouchButtons);
  show(tilt, m == ControlMode::Tilt);
}

void ControlModeView::describe(TypeBuilder<ControlModeView>& d) {
  d.field("wheel", &ControlModeView::wheel, "shown in wheel mode");
  d.field("buttons", &ControlModeView::buttons, "shown in buttons mode");
  d.field("tilt", &ControlModeView::tilt, "shown in tilt mode");
}

}  // namespace cb
