#pragma once
// The UI pass of every frame, with or without a window:
//   1. lay out the enabled canvases again if anything that places a
//      rectangle changed (anchors, pivots, scale to the screen; see
//      CanvasLayout);
//   2. route the primary pointer (platform/input) to the top-most widget:
//      down, drag, up and click, with drags on a button handed to the scroll
//      view above it;
//   3. bring scroll views and their bars together, lay out again if that
//      (or a handler the pointer ran) moved anything;
//   4. with a window, build the draw list of the retained widgets, then
//      open the immediate-mode list the OnGUI calls that follow draw into.
// The desktop paints both lists after the frame. A run without a window
// builds neither: OnGUI still runs and its buttons still answer the pointer.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/WorldOrder.h"

namespace cb {

class Component;
class ScrollRect;
class Scrollbar;
class Slider;

class UiSystem : public System {
 public:
  int order() const override { return system_order::kUi; }
  void uiPass() override;
  void render() override;

  /// Widgets of the last pass, then the immediate-mode pass.
  const UiDrawList& widgets() const { return widgets_; }
  const UiDrawList& immediate() const { return gui_; }

  /// The top-most object with a touchable graphic at a screen point (origin
  /// bottom-left), or null; uses the last layout.
  GameObject* raycast(Vec2 screenPoint) const;
  /// Whether the pointer was over a touchable graphic in the last pass.
  bool pointerOverUi() const { return overUi_; }
  /// Lays out every canvas now, and draws it unless draw lists are off
  /// (tests that inspect rectangles without a frame).
  void layout();
  /// Layouts run so far: the pass lays out only when something changed.
  uint64_t layoutCount() const { return layout_.count(); }

  /// Cleared by a run without a window: nothing paints the draw lists, so
  /// widgets() and immediate() stay empty.
  bool buildDrawLists = true;
  /// A new scene woke up: warns about every graphic that no canvas holds.
  void sceneLoaded() override;

  /// Paths of the objects whose graphics are never drawn because no canvas
  /// lies above them (a text or image placed straight in the scene).
  static std::vector<std::string> graphicsOutsideCanvas();

  /// Pixels the pointer must travel before a press on a button becomes a
  /// drag of the scroll view behind it.
  float dragThreshold = 10.f;

 private:
  void pointerEvents();
  Component* handlerFor(GameObject* hit) const;
  Component* dragHandlerAbove(GameObject* g) const;

  CanvasLayout layout_;
  WorldOrderCache<Slider> sliders_;
  WorldOrderCache<Scrollbar> scrollbars_;
  WorldOrderCache<ScrollRect> views_;
  UiDrawList widgets_, gui_;
  Ref<Component> pressed_;      // handler that took the press
  Ref<Component> dragging_;     // handler taking the drag
  bool clickCancelled_ = false;
  bool wasHeld_ = false;
  Vec2 pressPos_{0, 0}, lastPos_{0, 0};
  Vec2 guiPress_{0, 0};  // GUI pixels
  bool overUi_ = false;
};

}  // namespace cb
