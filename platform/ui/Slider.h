#pragma once
// A value between `minValue` and `maxValue` set by dragging along the slider.
// Every change of the value, by the pointer or by code, fires onValueChanged
// with the new value; the fill and handle follow it.
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Slider : public Selectable {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  SlideDirection direction = SlideDirection::LeftToRight;
  Ref<GameObject> fillRect;    ///< stretched from the start to the value
  Ref<GameObject> handleRect;  ///< placed at the value
  Event onValueChanged;        ///< value: the new value (float)

  float value() const { return value_; }
  void setValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  void Awake() override;
  void pointerDown(const PointerEvent& e) override;
  bool handlesDrag() const override { return true; }
  void drag(const PointerEvent& e) override;
  /// Places the fill and the handle (the UI pass calls this before layout).
  void updateVisuals();

  static void describe(TypeBuilder<Slider>& d);

 private:
  float clampValue(float v) const;
  Rect slideArea() const;
  float value_ = 0.f;
};

}  // namespace cb
