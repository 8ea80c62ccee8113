#pragma once
// An on-screen driving button (pedal, steer or hand brake). It is held either
// through its PointerDown / PointerUp operations (bound to a UI button's
// events) or by a finger inside `rect`.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

enum class CarButtonKind { Throttle = 0, Brake = 1, Left = 2, Right = 3, Handbrake = 4 };

class CarTouchButton : public Component {
 public:
  CarButtonKind kind = CarButtonKind::Throttle;
  Vec4 rect{0, 0, 0, 0};  ///< x, y, width, height in screen pixels from bottom-left; 0 width: events only
  bool pressing = false;  ///< held through the operations

  void PointerDown() { pressing = true; }
  void PointerUp() { pressing = false; }
  /// Held now, by the operations or by a finger (or the mouse) inside `rect`.
  bool held() const;

  void OnEnable() override;
  void OnDisable() override;

  /// 1 when any enabled button of that kind is held, else 0.
  static float value(CarButtonKind k);

  static void describe(TypeBuilder<CarTouchButton>& d);
};

}  // namespace cb
