#pragma once
// An on-screen driving button (pedal, steer or hand brake). It is held either
// through its PointerDown / PointerUp operations (bound to a UI button's
// events) or by a finger inside `rect`.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

/// Brake drives backwards in the automatic gearbox's reverse (the reverse
/// pedal); Stop always brakes, whichever way the bus rolls, and never asks the
/// gearbox for reverse (the brake pedal beside a gear control).
enum class CarButtonKind { Throttle = 0, Brake = 1, Left = 2, Right = 3, Handbrake = 4, Stop = 5 };

class CarTouchButton : public Component {
 public:
  CarButtonKind kind = CarButtonKind::Throttle;
  Vec4 rect{0, 0, 0, 0};  ///< x, y, width, height in screen pixels from bottom-left; 0 width: events only
  bool pressing = false;  ///< held through the operations
  Ref<GameObject> pressedLook;    ///< optional: shown while held
  Ref<GameObject> unpressedLook;  ///< optional: shown while not held

  void PointerDown() { pressing = true; }
  void PointerUp() { pressing = false; }
  /// Held now, by the operations or by a finger (or the mouse) inside `rect`.
  bool held() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// 1 when any enabled button of that kind is held, else 0.
  static float value(CarButtonKind k);

  static void describe(TypeBuilder<CarTouchButton>& d);
};

}  // namespace cb
