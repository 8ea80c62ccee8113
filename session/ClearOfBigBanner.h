#pragma once
// Keeps a popup's box in the middle of the screen and clear of the big banner
// slot at the bottom left (shown with the pause panel and after a level's
// result). On a wide screen the centred box is clear of it already; on a
// narrower one (4:3, 16:10) whose centred box would reach into the slot, the
// box moves right just as far as it must, never past the right edge. The box
// sits in a popup that spans its canvas; only its horizontal anchors move, so
// the panel animator's movements (position and scale) stay its own.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

template <class T>
class TypeBuilder;

class ClearOfBigBanner : public Component {
 public:
  /// Reference pixels kept free at the bottom-left corner: the 300 x 250
  /// banner and a margin.
  Vec2 keepClear{320, 260};
  /// Reference pixels the box keeps from the right edge when it has to move.
  float edgeMargin = 10;

  void OnEnable() override;
  void Update() override;

  /// The horizontal anchor (0..1 of the canvas) for a box of `box` reference
  /// pixels whose centre sits `offset` from its anchor (y: from the canvas's
  /// middle), on a canvas of `canvas` reference pixels.
  static float anchorFor(Vec2 canvas, Vec2 box, Vec2 offset, Vec2 keepClear, float edgeMargin);

  static void describe(TypeBuilder<ClearOfBigBanner>& d);

 private:
  void place();
};

}  // namespace cb
