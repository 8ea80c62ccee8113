#pragma once
// A scroll view: dragging moves `content` inside this object's rectangle
// (which clips it), and the scroll bars show and set the position. The
// horizontal position is 0 with the content's left edge at the view's left,
// 1 with its right edge at the view's right.
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Scrollbar;

class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<GameObject> content;
  bool horizontal = true;
  bool vertical = false;
  Ref<GameObject> horizontalScrollbar;
  Ref<GameObject> verticalScrollbar;

  float horizontalNormalizedPosition() const { return hpos_; }
  void setHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return vpos_; }
  void setVerticalNormalizedPosition(float v);

  bool handlesDrag() const override { return true; }
  void drag(const PointerEvent& e) override;
  /// Brings content and bars together (the UI pass calls this after layout):
  /// a bar moved by code or by the pointer moves the content, a dragged
  /// content moves the bars.
  void sync();

  static void describe(TypeBuilder<ScrollRect>& d);

 private:
  void place();
  float hpos_ = 0, vpos_ = 0;
  float lastH_ = -1, lastV_ = -1;  // bar values as last synchronised
  bool dragged_ = false;
};

}  // namespace cb
