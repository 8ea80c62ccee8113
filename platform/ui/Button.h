#pragma once
// A push button. Its events are bound to operations in the scene file; only
// an interactable button fires them.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Button : public Selectable {
 public:
  Event onClick;        ///< released over the button after pressing it
  Event onPointerDown;  ///< pressed (pedals, horn: held actions)
  Event onPointerUp;    ///< released, wherever the pointer is

  void pointerDown(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;
  void pointerClick(const PointerEvent& e) override;
  /// Fires onClick as a click would (code that "presses" a button).
  void Press();

  static void describe(TypeBuilder<Button>& d);
};

}  // namespace cb
