#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace cb {
namespace {

struct Frame {
  Rect rect;
  float scale = 1;
  float alpha = 1;
  bool blocks = true;
  Rect clip{-1e9f, -1e9f, 2e9f, 2e9f};
};

struct Builder {
  UiDrawList* out = nullptr;
  bool draw = true;  // false: rectangles and touch targets only
  std::function<void(GameObject&, const Graphic&, const Rect&, const Rect&)> addTarget;
};

Rect place(const RectTransform& rt, const Frame& p, Vec2 localScale) {
  const Vec2 pmin = p.rect.min(), psize = p.rect.size();
  const Vec2 amin = pmin + psize * rt.anchorMin, amax = pmin + psize * rt.anchorMax;
  Vec2 size = (amax - amin) + rt.sizeDelta * p.scale;
  const Vec2 pivotAt = amin + (amax - amin) * rt.pivot + rt.anchoredPosition * p.scale;
  size *= localScale;
  const Vec2 mn = pivotAt - size * rt.pivot;
  return Rect::MinMax(mn, mn + size);
}

// Draws the object's enabled graphics with `p` and records the touchable ones.
void paintGraphics(GameObject& g, const UiPaint& p, bool blocks, Builder& b) {
  for (auto* gr : g.GetComponents<Graphic>()) {
    if (!gr->enabled()) continue;
    if (b.draw) gr->draw(*b.out, p);
    if (gr->raycastTarget && blocks) b.addTarget(g, *gr, p.rect, p.clip);
  }
}

void layoutNode(GameObject& g, const Frame& parent, Builder& b) {
  if (!g.activeSelf()) return;
  Frame f = parent;
  const Vec2 ls{g.transform().localScale.x, g.transform().localScale.y};
  if (auto* rt = g.GetComponent<RectTransform>()) {
    f.rect = place(*rt, parent, ls);
    f.scale = parent.scale * std::max(std::abs(ls.x), std::abs(ls.y));
    rt->setLayout(f.rect, f.scale);
  } else if (ls != Vec2(1, 1)) {
    const Vec2 c = parent.rect.center(), half = parent.rect.size() * ls * 0.5f;
    f.rect = Rect::MinMax(c - half, c + half);
    f.scale = parent.scale * std::max(std::abs(ls.x), std::abs(ls.y));
  }
  if (auto* cg = g.GetComponent<CanvasGroup>(); cg && cg->enabled()) {
    f.alpha *= clamp01(cg->alpha);
    f.blocks = f.blocks && cg->blocksRaycasts;
  }
  const auto* sel = g.GetComponent<Selectable>();
  paintGraphics(g, {f.rect, f.scale, f.alpha, sel ? sel->tint() : Color{1, 1, 1, 1}, parent.clip}, f.blocks, b);
  Frame inner = f;
  if (g.GetComponent<RectMask2D>() || g.GetComponent<ScrollRect>()) inner.clip = f.clip.intersect(f.rect);
  for (size_t i = 0; i < g.childCount(); ++i) layoutNode(*g.child(i), inner, b);
}

size_t componentIndex(const GameObject& g, const Component* c) {
  const auto& all = g.components();
  size_t i = 0;
  while (i < all.size() && all[i].get() != c) ++i;
  return i;
}

// The indexed components of type T that pass `keep`, in the order a walk of
// the world meets them (objects depth first, then component order).
template <class T, class Keep>
std::vector<T*> inWorldOrder(Keep keep) {
  struct Entry {
    std::vector<size_t> key;
    T* item;
  };
  std::vector<Entry> found;
  for (Component* c : Engine::get().componentsOfType<T>()) {
    auto* t = dynamic_cast<T*>(c);
    if (!t || !keep(*t)) continue;
    std::vector<size_t> key = worldOrderKey(t->gameObject());
    key.push_back(componentIndex(t->gameObject(), c));
    found.push_back({std::move(key), t});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& e : found) out.push_back(e.item);
  return out;
}

// The top canvases of the world (a canvas inside another lays out with it)
// on active objects, by sorting order, ties in world order.
void forEachCanvas(const std::function<void(GameObject&, Canvas&)>& fn) {
  std::vector<Canvas*> canvases = inWorldOrder<Canvas>([](Canvas& c) {
    const GameObject& g = c.gameObject();
    if (!g.activeInHierarchy() || g.GetComponent<Canvas>() != &c) return false;
    for (const GameObject* p = g.parent(); p; p = p->parent())
      if (p->GetComponent<Canvas>()) return false;
    return true;
  });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases)
    if (c->enabled()) fn(c->gameObject(), *c);
}

// Every enabled component of type T on an active object, in world order.
// Only for updates that switch nothing on or off, so the list stays true
// while they run.
template <class T>
std::vector<T*> collectLive() {
  return inWorldOrder<T>([](T& t) { return t.enabled() && t.gameObject().activeInHierarchy(); });
}

}  // namespace

void UiSystem::layout() { layout(true); }

std::vector<std::string> UiSystem::graphicsOutsideCanvas() {
  std::vector<std::string> out;
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    if (g.GetComponent<Canvas>()) return;  // everything below is laid out
    if (!g.GetComponents<Graphic>().empty()) out.push_back(g.path());
    for (size_t i = 0; i < g.childCount(); ++i) walk(*g.child(i));
  };
  for (auto& r : Engine::get().roots()) walk(*r);
  return out;
}

void UiSystem::sceneLoaded() {
  for (const std::string& path : graphicsOutsideCanvas())
    spdlog::warn("ui: '{}' has a text or image but no Canvas above it: it is never drawn", path);
}

void UiSystem::layout(bool draw) {
  targets_.clear();
  widgets_.cmds.clear();
  Builder b;
  b.out = &widgets_;
  b.draw = draw;
  b.addTarget = [&](GameObject& g, const Graphic& gr, const Rect& r, const Rect& clip) {
    targets_.push_back({Ref<GameObject>(&g), &gr, r, clip});
  };
  const auto sw = static_cast<float>(Screen::width), sh = static_cast<float>(Screen::height);
  forEachCanvas([&](GameObject& g, Canvas& c) {
    Frame root;
    root.rect = {0, 0, sw, sh};
    root.scale = c.scaleFor(sw, sh);
    // The canvas object itself covers the screen; its own graphics draw too.
    if (auto* rt = g.GetComponent<RectTransform>()) rt->setLayout(root.rect, root.scale);
    Frame inner = root;
    if (auto* cg = g.GetComponent<CanvasGroup>(); cg && cg->enabled()) {
      inner.alpha = clamp01(cg->alpha);
      inner.blocks = cg->blocksRaycasts;
    }
    paintGraphics(g, {root.rect, root.scale, inner.alpha, {1, 1, 1, 1}, root.clip}, inner.blocks, b);
    for (size_t i = 0; i < g.childCount(); ++i) layoutNode(*g.child(i), inner, b);
  });
}

GameObject* UiSystem::raycast(Vec2 p) const {
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    GameObject* g = it->object.get();
    if (!g || !g->activeInHierarchy()) continue;
    if (it->clip.Contains(p) && it->rect.Contains(p) && it->graphic->hitAt(p, it->rect)) return g;
  }
  return nullptr;
}

Component* UiSystem::handlerFor(GameObject* hit) const {
  for (GameObject* g = hit; g; g = g->parent()) {
    for (auto& c : g->components())
      if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
    if (g->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

Component* UiSystem::dragHandlerAbove(GameObject* from) const {
  for (GameObject* g = from ? from->parent() : nullptr; g; g = g->parent())
    for (auto& c : g->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled() && h->handlesDrag())
        return c.get();
  return nullptr;
}

void UiSystem::pointerEvents() {
  const Vec2 pos = Input::mousePosition();
  const bool held = Input::GetMouseButton(0);
  // Edges come from the held state as this pass last saw it, so a press is
  // seen once even when a frame runs without the input system; a tap that
  // went down and up between two frames is a press and a release at once.
  const bool tap = !held && !wasHeld_ && Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0);
  const bool down = (held && !wasHeld_) || tap;
  const bool up = (!held && wasHeld_) || tap;
  wasHeld_ = held;
  GameObject* hit = raycast(pos);
  overUi_ = hit != nullptr;
  auto as = [](Component* c) { return dynamic_cast<PointerHandler*>(c); };

  if (down) {
    pressed_ = {};
    dragging_ = {};
    clickCancelled_ = false;
    pressPos_ = lastPos_ = pos;
    if (Component* c = handlerFor(hit); c && as(c)->acceptsPointer()) {
      pressed_ = Ref<Component>(c);
      as(c)->pointerDown({pos, pos, {0, 0}});
      if (as(c)->handlesDrag()) dragging_ = pressed_;
    }
  }
  // A finger or mouse that slides off the screen lets go of the button it
  // held (a pedal must not stay pressed with the pointer outside the window);
  // a scroll view being dragged keeps following it.
  const bool offScreen = pos.x < 0 || pos.y < 0 || pos.x > static_cast<float>(Screen::width) ||
                         pos.y > static_cast<float>(Screen::height);
  if (held && !down && offScreen && pressed_ && !dragging_) {
    if (Component* c = pressed_.get()) as(c)->pointerUp({pos, pressPos_, pos - lastPos_});
    pressed_ = {};
    dragging_ = {};
  }
  if (held && !down && pos != lastPos_) {
    const PointerEvent e{pos, pressPos_, pos - lastPos_};
    if (!dragging_ && pressed_ && glm::length(pos - pressPos_) > dragThreshold)
      if (Component* s = dragHandlerAbove(&pressed_->gameObject())) {
        dragging_ = Ref<Component>(s);
        clickCancelled_ = true;
      }
    if (Component* d = dragging_.get()) as(d)->drag(e);
    lastPos_ = pos;
  }
  if (up) {
    const PointerEvent e{pos, pressPos_, pos - lastPos_};
    if (Component* c = pressed_.get()) {
      as(c)->pointerUp(e);
      // A click needs the release over the same widget, still switched on.
      if (pressed_ && !clickCancelled_ && handlerFor(raycast(pos)) == c && as(c)->acceptsPointer())
        as(c)->pointerClick(e);
    }
    pressed_ = {};
    dragging_ = {};
  }
}

void UiSystem::uiPass() {
  // Updating their visuals only moves anchors.
  for (Slider* s : collectLive<Slider>()) s->updateVisuals();
  for (Scrollbar* s : collectLive<Scrollbar>()) s->updateVisuals();
  // The first layout only places rectangles and touch targets for the
  // pointer; the second, after the scroll views follow it, is drawn.
  layout(false);
  pointerEvents();
  // Each view is checked again just before it syncs: a scroll bar's value
  // change runs game handlers that may switch off or destroy the views after it.
  const std::vector<ScrollRect*> views = inWorldOrder<ScrollRect>([](ScrollRect&) { return true; });
  for (ScrollRect* s : views) {
    const auto& live = Engine::get().componentsOfType<ScrollRect>();
    if (std::find(live.begin(), live.end(), static_cast<Component*>(s)) == live.end()) continue;
    if (s->enabled() && s->gameObject().activeInHierarchy()) s->sync();
  }
  layout(true);

  gui_.cmds.clear();
  GUI::Pointer p;
  const auto sh = static_cast<float>(Screen::height);
  const Vec2 pos = Input::mousePosition();
  p.position = {pos.x, sh - pos.y};
  if (Input::GetMouseButtonDown(0)) guiPress_ = p.position;
  p.pressPosition = guiPress_;
  p.down = Input::GetMouseButtonDown(0);
  p.up = Input::GetMouseButtonUp(0);
  GUI::beginFrame(&gui_, p, sh);
}

void UiSystem::render() { GUI::endFrame(); }

}  // namespace cb
