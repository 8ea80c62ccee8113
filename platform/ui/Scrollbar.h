#pragma once
// A value 0..1 set by dragging a handle along a bar (the gear selector, the
// scroll views' bars). `size` is the handle's share of the bar. Every change
// of the value fires onValueChanged with the new value.
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Scrollbar : public Selectable {
 public:
  SlideDirection direction = SlideDirection::LeftToRight;
  float size = 0.2f;          ///< 0..1 of the bar the handle covers
  int numberOfSteps = 0;      ///< 0: continuous, else values snap to that many steps
  Ref<GameObject> handleRect;
  Event onValueChanged;       ///< value: the new value (float)

  float value() const { return value_; }
  void setValue(float v);
  void SetValueWithoutNotify(float v);

  void pointerDown(const PointerEvent& e) override;
  bool handlesDrag() const override { return true; }
  void drag(const PointerEvent& e) override;
  void updateVisuals();

  static void describe(TypeBuilder<Scrollbar>& d);

 private:
  float snap(float v) const;
  Rect slideArea() const;
  float valueAt(Vec2 point) const;
  float value_ = 0.f;
  float grab_ = 0.f;  // where on the handle the press began, in value units
};

}  // namespace cb
