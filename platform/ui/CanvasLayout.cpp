/*
 * Turns the trees under the top canvases into flat lists of graphics to paint and targets for the
 * pointer. A refresh compares the live values with those seen at the last layout and rebuilds
 * everything if one differs. The rebuild walks each live canvas from parent to child, handing down
 * a frame of rectangle, scale, clip, alpha and blocking. Painting then only replays the list, so
 * refresh has to run first after a change.
 */
#include "platform/ui/CanvasLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/WorldOrder.h"

namespace cb {
namespace {

// Anchors are fractions of the parent, offsets are reference pixels. With a parent 0..1280 wide at
// scale 2, both anchors and the pivot at 0.5, position 10 and sizeDelta 100, the pivot lands at
// 660 and the rectangle spans 560..760.
Rect placeRect(const RectTransform& rt, const Rect& parent, float parentScale, Vec2 localScale) {
  const Vec2 pmin = parent.min(), psize = parent.size();
  const Vec2 amin = pmin + psize * rt.anchorMin, amax = pmin + psize * rt.anchorMax;
  Vec2 size = (amax - amin) + rt.sizeDelta * parentScale;
  const Vec2 pivotAt = amin + (amax - amin) * rt.pivot + rt.anchoredPosition * parentScale;
  // Scaling after the pivot point is fixed makes the rectangle grow or shrink around it: a local
  // scale of 0.5 turns that span into 610..710.
  size *= localScale;
  const Vec2 mn = pivotAt - size * rt.pivot;
  return Rect::MinMax(mn, mn + size);
}

// A canvas inside another lays out with it; only the first canvas of an
// object counts.
bool isTopCanvas(const Canvas& c) {
  const GameObject& g = c.gameObject();
  if (g.GetComponent<Canvas>() != &c) return false;
  for (const GameObject* p = g.parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace

// Holds the inputs of a node's placement; a new input to the layout must be copied here too, or
// changing it won't trigger a rebuild.
CanvasLayout::Placement CanvasLayout::read(const Node& n) {
  Placement p;
  p.active = n.object->activeSelf();
  if (const RectTransform* rt = n.rect) {
    p.anchorMin = rt->anchorMin;
    p.anchorMax = rt->anchorMax;
    p.pivot = rt->pivot;
    p.anchoredPosition = rt->anchoredPosition;
    p.sizeDelta = rt->sizeDelta;
  }
  const Vec3& s = n.object->transform().localScale();
  p.scale = {s.x, s.y};
  if (const CanvasGroup* cg = n.group) {
    p.group = cg->enabled();
    p.blocks = cg->blocksRaycasts;
    p.alpha = cg->alpha;
  }
  return p;
}

CanvasLayout::CanvasState CanvasLayout::read(const Canvas& c) {
  return {c.enabled() && c.gameObject().activeInHierarchy(), c.sortingOrder, c.referenceResolution,
          c.matchWidthOrHeight, c.expand};
}

bool CanvasLayout::current() const {
  // Tested before the loops below, which follow stored pointers: those were collected under this
  // structure version.
  if (seenStructure_ != GameObject::structureVersion() || canvasStructure_ != seenStructure_) return false;
  if (seenWidth_ != Screen::width || seenHeight_ != Screen::height) return false;
  for (size_t i = 0; i < canvases_.size(); ++i)
    if (!(read(*canvases_[i]) == seenCanvases_[i])) return false;
  for (const Node& n : nodes_)
    if (!(read(n) == n.seen)) return false;
  return true;
}

bool CanvasLayout::refresh() {
  if (current()) return false;
  relayout();
  return true;
}

void CanvasLayout::addGraphics(GameObject& g, const Selectable* sel, const Frame& f, const Rect& clip) {
  for (auto& c : g.components()) {
    const auto* gr = componentCast<Graphic>(c.get());
    if (!gr) continue;
    // Parents are added before their children and siblings in order, so later entries draw over
    // earlier ones.
    paints_.push_back({gr, sel, f.rect, clip, f.scale, f.alpha});
    if (f.blocks) targets_.push_back({Ref<GameObject>(&g), gr, f.rect, clip});
  }
}

void CanvasLayout::place(GameObject& g, const Frame& parent) {
  Node n{&g, g.GetComponent<RectTransform>(), g.GetComponent<CanvasGroup>(), {}};
  n.seen = read(n);
  // Recorded even when inactive, so that switching the object on is noticed by the next refresh.
  nodes_.push_back(n);
  if (!g.activeSelf()) return;  // nothing below is placed until it is switched on
  Frame f = parent;
  const Vec2 ls = n.seen.scale;
  if (RectTransform* rt = g.GetComponent<RectTransform>()) {
    f.rect = placeRect(*rt, parent.rect, parent.scale, ls);
    // One number has to serve both axes, so the larger magnitude wins: a local scale of (-2, 1)
    // doubles it.
    f.scale = parent.scale * std::max(std::abs(ls.x), std::abs(ls.y));
    rt->setLayout(f.rect, f.scale);
  } else if (ls != Vec2(1, 1)) {
    // Without a RectTransform there is no pivot, so the parent's rectangle is scaled about its
    // centre.
    const Vec2 c = parent.rect.center(), half = parent.rect.size() * ls * 0.5f;
    f.rect = Rect::MinMax(c - half, c + half);
    f.scale = parent.scale * std::max(std::abs(ls.x), std::abs(ls.y));
  }
  if (n.seen.group) {
    // Alphas multiply down the tree, 0.5 inside 0.5 giving 0.25, and once a group stops blocking,
    // no group below can turn it back on.
    f.alpha *= clamp01(n.seen.alpha);
    f.blocks = f.blocks && n.seen.blocks;
  }
  addGraphics(g, g.GetComponent<Selectable>(), f, parent.clip);
  Frame inner = f;
  // Only the children get the narrower clip; the object's own graphics were added above with the
  // parent's.
  if (g.GetComponent<RectMask2D>() || g.GetComponent<ScrollRect>()) inner.clip = f.clip.intersect(f.rect);
  for (size_t i = 0; i < g.childCount(); ++i) place(*g.child(i), inner);
}

void CanvasLayout::relayout() {
  ++count_;
  nodes_.clear();
  paints_.clear();
  targets_.clear();
  const uint64_t structure = GameObject::structureVersion();
  // Finding the canvases again is needed only when the structure changed; a moved rectangle or a
  // resized window reuses the list.
  if (canvasStructure_ != structure) {
    canvases_ = inWorldOrder<Canvas>([](Canvas& c) { return isTopCanvas(c); });
    canvasStructure_ = structure;
  }
  seenStructure_ = structure;
  seenWidth_ = Screen::width;
  seenHeight_ = Screen::height;
  seenCanvases_.clear();
  std::vector<Canvas*> live;
  for (Canvas* c : canvases_) {
    // Canvases that aren't live are recorded as well, since enabling one must cause a new layout.
    seenCanvases_.push_back(read(*c));
    if (seenCanvases_.back().live) live.push_back(c);
  }
  // By sorting order, ties in world order; later ones draw on top.
  std::stable_sort(live.begin(), live.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

  const auto sw = static_cast<float>(Screen::width), sh = static_cast<float>(Screen::height);
  for (Canvas* c : live) {
    GameObject& g = c->gameObject();
    Frame root;
    root.rect = {0, 0, sw, sh};
    root.scale = c->scaleFor(sw, sh);
    // The canvas object itself covers the screen; its own graphics draw too.
    if (auto* rt = g.GetComponent<RectTransform>()) rt->setLayout(root.rect, root.scale);
    Node n{&g, g.GetComponent<RectTransform>(), g.GetComponent<CanvasGroup>(), {}};
    n.seen = read(n);
    nodes_.push_back(n);
    Frame inner = root;
    if (n.seen.group) {
      inner.alpha = clamp01(n.seen.alpha);
      inner.blocks = n.seen.blocks;
    }
    addGraphics(g, nullptr, inner, root.clip);
    for (size_t i = 0; i < g.childCount(); ++i) place(*g.child(i), inner);
  }
}

void CanvasLayout::paint(UiDrawList& out) const {
  for (const Paint& p : paints_) {
    // Read at paint time, like the tint below, so changing either shows without a new layout.
    if (!p.graphic->enabled()) continue;
    const Color tint = p.selectable ? p.selectable->tint() : Color{1, 1, 1, 1};
    p.graphic->draw(out, {p.rect, p.scale, p.alpha, tint, p.clip});
  }
}

}  // namespace cb
