#pragma once
// An on/off switch: a click flips `isOn`, shows or hides its check mark
// (`graphic`) and fires onValueChanged with the new state.
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Toggle : public Selectable {
 public:
  Ref<GameObject> graphic;  ///< check mark, active while on
  Event onValueChanged;     ///< value: the new state (bool)

  bool isOn() const { return isOn_; }
  /// Changes the state; fires onValueChanged when it changed.
  void setIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Awake() override;
  void pointerClick(const PointerEvent& e) override;

  static void describe(TypeBuilder<Toggle>& d);

 private:
  void showMark();
  bool isOn_ = true;
};

}  // namespace cb
