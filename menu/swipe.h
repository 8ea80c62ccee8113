#pragma once
// The snapping scroll list of the level buttons (`swipe`) and of the mode
// entries (`swipModeSelection`): sits on a horizontal scroll view's content,
// eases the scroll bar to the nearest child when the pointer is up, grows the
// centred child to full size and shrinks the others to 0.8, and centres a
// child that is tapped. The level list starts on the selected level, the mode
// list on its first entry. Needs at least two children.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class Scrollbar;

class swipe : public Component {
 public:
  Ref<GameObject> scrollbar;  ///< carries the horizontal scroll bar; default: the scroll view's
  float scroll_pos = 0.f;     ///< target position 0..1
  std::vector<float> pos;     ///< each child's position, rebuilt every frame
  bool runIt = false;         ///< a click-scroll is running
  float time = 0.f;           ///< seconds the click-scroll has run
  Ref<Button> takeTheBtn;     ///< the button clicked last
  int btnNumber = 0;          ///< its child index
  int Unloacked = 0;          ///< one-based index of the initial item
  bool isSetValues = false;   ///< the initial position was applied
  int num = 0;                ///< click listeners added since the last click

  void OnEnable() override;
  void Update() override;
  void WhichBtnClicked(int ind);

  /// The child currently centred, or -1 with fewer than two children.
  int centred() const;

  static void describe(TypeBuilder<swipe>& d);

 protected:
  /// Sets `Unloacked` for this list; the level list reads the selected level.
  virtual void chooseInitialItem();

 private:
  Scrollbar* bar() const;
  std::vector<bool> listened_;  // children whose button already centres them on a click
};

class swipModeSelection : public swipe {
 public:
  static void describe(TypeBuilder<swipModeSelection>& d);

 protected:
  void chooseInitialItem() override { Unloacked = 1; }
};

}  // namespace cb
