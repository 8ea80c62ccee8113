#pragma once
// The UI pass of every frame, with or without a window:
//   1. lay out every enabled canvas (anchors, pivots, scale to the screen);
//   2. route the primary pointer (platform/input) to the top-most widget:
//      down, drag, up and click, with drags on a button handed to the scroll
//      view above it;
//   3. bring scroll views and their bars together, lay out again;
//   4. build the draw list of the retained widgets, then open the
//      immediate-mode list the OnGUI calls that follow draw into.
// The desktop paints both lists after the frame.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawList.h"

namespace cb {

class Graphic;
class Component;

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
  /// Lays out every canvas now (tests that inspect rectangles without a frame).
  void layout();
  /// A new scene woke up: warns about every graphic that no canvas holds.
  void sceneLoaded() override;

  /// Paths of the objects whose graphics are never drawn because no canvas
  /// lies above them (a text or image placed straight in the scene).
  static std::vector<std::string> graphicsOutsideCanvas();

  /// Pixels the pointer must travel before a press on a button becomes a
  /// drag of the scroll view behind it.
  float dragThreshold = 10.f;

 private:
  struct Target {
    Ref<GameObject> object;
    const Graphic* graphic;
    Rect rect, clip;
  };
  void layout(bool draw);  // draw: false leaves widgets() empty
  void pointerEvents();
  Component* handlerFor(GameObject* hit) const;
  Component* dragHandlerAbove(GameObject* g) const;

  std::vector<Target> targets_;  // in drawing order, last on top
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
