#pragma once
// The pointer's side of a widget. The event system finds the top-most graphic
// under the pointer and hands the press to the nearest handler on that object
// or above it: down, drag while held, up, and a click when the pointer is
// released over the same widget.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace cb {

struct PointerEvent {
  Vec2 position{0, 0};       ///< screen pixels, origin bottom-left
  Vec2 pressPosition{0, 0};  ///< where the press began
  Vec2 delta{0, 0};          ///< moved since the last event
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// False: the press is swallowed and nothing fires (non-interactable widgets).
  virtual bool acceptsPointer() const { return true; }
  virtual void pointerDown(const PointerEvent&) {}
  virtual void pointerUp(const PointerEvent&) {}
  virtual void pointerClick(const PointerEvent&) {}
  /// Takes drags itself (sliders, scroll views); click widgets pass drags up
  /// to a scroll view above them.
  virtual bool handlesDrag() const { return false; }
  virtual void drag(const PointerEvent&) {}
};

/// A widget that can be switched off (`interactable`) and tints its graphic
/// by state.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  /// Interactable itself and in every canvas group above it.
  bool IsInteractable() const;
  bool acceptsPointer() const override { return IsInteractable(); }
  bool pressed() const { return pressed_; }
  void pointerDown(const PointerEvent&) override { pressed_ = true; }
  void pointerUp(const PointerEvent&) override { pressed_ = false; }
  void OnDisable() override { pressed_ = false; }
  /// The colour state the graphic on this object is multiplied by.
  Color tint() const;

 protected:
  template <class T>
  static void describeSelectable(TypeBuilder<T>& d);

 private:
  bool pressed_ = false;
};

/// Where along a slider or scroll bar the pointer is, 0..1.
enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
float slideFraction(SlideDirection dir, const Rect& area, Vec2 point);

}  // namespace cb
