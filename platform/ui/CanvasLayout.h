#pragma once
// The laid-out canvases, kept from frame to frame. A layout walks every
// object under each top canvas (anchors, pivots, scale to the screen), writes
// each RectTransform's rectangle and remembers, per object, everything that
// placed it: active or not, its RectTransform's fields, its transform's
// scale, its canvas group. `refresh` lays out again only when one of those,
// a canvas, the screen size or the shape of the world (an object or
// component added, removed or moved) changed since; otherwise it compares
// and leaves every rectangle as it is.
//
// The graphics met on the way are kept in drawing order with their
// rectangles: the draw list is painted from them (with each graphic's
// current colour, text and picture) and the pointer is tested against them,
// without walking the objects again.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Rect.h"

namespace cb {

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;
class Selectable;
struct UiDrawList;

class CanvasLayout {
 public:
  /// A graphic that may take touches (one under a canvas group that blocks
  /// raycasts); whether it is enabled and a raycast target is read when the
  /// pointer is tested.
  struct Target {
    Ref<GameObject> object;
    const Graphic* graphic;
    Rect rect, clip;
  };

  /// Lays the canvases out again if anything that places a rectangle changed
  /// since the last layout; true when it did.
  bool refresh();
  /// Lays every canvas out now.
  void relayout();
  /// Whether nothing that places a rectangle changed since the last layout.
  bool current() const;
  /// Appends the enabled graphics of the last layout, in drawing order.
  void paint(UiDrawList& out) const;

  /// Touchable graphics in drawing order (last on top), as of the last layout.
  const std::vector<Target>& targets() const { return targets_; }
  /// The world's structure version when the last layout ran: while it still
  /// holds, every graphic the layout met still exists.
  uint64_t structureVersion() const { return seenStructure_; }
  /// Layouts run so far.
  uint64_t count() const { return count_; }

 private:
  struct Frame {
    Rect rect;
    float scale = 1;
    float alpha = 1;
    bool blocks = true;
    Rect clip{-1e9f, -1e9f, 2e9f, 2e9f};
  };
  /// What placed one object, as the layout read it.
  struct Placement {
    bool active = false;
    Vec2 anchorMin{0, 0}, anchorMax{0, 0}, pivot{0, 0}, anchoredPosition{0, 0}, sizeDelta{0, 0};
    Vec2 scale{0, 0};
    bool group = false, blocks = false;
    float alpha = 0;
    bool operator==(const Placement&) const = default;
  };
  struct Node {
    GameObject* object;
    const RectTransform* rect;
    const CanvasGroup* group;
    Placement seen;
  };
  struct CanvasState {
    bool live = false;  // enabled on an active object
    int sortingOrder = 0;
    Vec2 reference{0, 0};
    float match = 0;
    bool expand = false;
    bool operator==(const CanvasState&) const = default;
  };
  struct Paint {
    const Graphic* graphic;
    const Selectable* selectable;  // tints the graphic; null on a canvas object
    Rect rect, clip;
    float scale, alpha;
  };

  static Placement read(const Node& n);
  static CanvasState read(const Canvas& c);
  void place(GameObject& g, const Frame& parent);
  void addGraphics(GameObject& g, const Selectable* sel, const Frame& f, const Rect& clip);

  std::vector<Canvas*> canvases_;  // top canvases in world order, as of canvasStructure_
  uint64_t canvasStructure_ = UINT64_MAX;
  std::vector<CanvasState> seenCanvases_;
  std::vector<Node> nodes_;
  std::vector<Paint> paints_;
  std::vector<Target> targets_;
  uint64_t seenStructure_ = UINT64_MAX;
  int seenWidth_ = -1, seenHeight_ = -1;
  uint64_t count_ = 0;
};

}  // namespace cb
