#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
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

void layoutNode(GameObject& g, const Frame& parent, Builder& b, bool build) {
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
  if (build) {
    const auto* sel = g.GetComponent<Selectable>();
    for (auto* gr : g.GetComponents<Graphic>()) {
      if (!gr->enabled()) continue;
      UiPaint p{f.rect, f.scale, f.alpha, sel ? sel->tint() : Color{1, 1, 1, 1}, parent.clip};
      gr->draw(*b.out, p);
      if (gr->raycastTarget && f.blocks) b.addTarget(g, *gr, f.rect, parent.clip);
    }
  }
  Frame inner = f;
  if (g.GetComponent<RectMask2D>() || g.GetComponent<ScrollRect>()) inner.clip = f.clip.intersect(f.rect);
  for (size_t i = 0; i < g.childCount(); ++i) layoutNode(*g.child(i), inner, b, build);
}

void forEachCanvas(const std::function<void(GameObject&, Canvas&)>& fn) {
  std::vector<std::pair<GameObject*, Canvas*>> canvases;
  std::function<void(GameObject&)> find = [&](GameObject& g) {
    if (!g.activeSelf()) return;
    if (auto* c = g.GetComponent<Canvas>()) {
      canvases.emplace_back(&g, c);
      return;  // canvases inside a canvas lay out with it
    }
    for (size_t i = 0; i < g.childCount(); ++i) find(*g.child(i));
  };
  for (auto& r : Engine::get().roots()) find(*r);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](auto& a, auto& b) { return a.second->sortingOrder < b.second->sortingOrder; });
  for (auto& [g, c] : canvases)
    if (c->enabled()) fn(*g, *c);
}

template <class T>
void forEachLive(const std::function<void(T&)>& fn) {
  Engine::get().forEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy()) return;
    for (auto* t : g.GetComponents<T>())
      if (t->enabled()) fn(*t);
  });
}

}  // namespace

void UiSystem::layout() {
  targets_.clear();
  widgets_.cmds.clear();
  Builder b;
  b.out = &widgets_;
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
    for (auto* gr : g.GetComponents<Graphic>())
      if (gr->enabled()) {
        gr->draw(widgets_, {root.rect, root.scale, inner.alpha, {1, 1, 1, 1}, root.clip});
        if (gr->raycastTarget && inner.blocks) b.addTarget(g, *gr, root.rect, root.clip);
      }
    for (size_t i = 0; i < g.childCount(); ++i) layoutNode(*g.child(i), inner, b, true);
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
  forEachLive<Slider>([](Slider& s) { s.updateVisuals(); });
  forEachLive<Scrollbar>([](Scrollbar& s) { s.updateVisuals(); });
  layout();
  pointerEvents();
  forEachLive<ScrollRect>([](ScrollRect& s) { s.sync(); });
  layout();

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
