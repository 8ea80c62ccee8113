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

void UiSystem::layout() {
  layout_.relayout();
  widgets_.cmds.clear();
  if (buildDrawLists) layout_.paint(widgets_);
}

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

// Only where the pointer is inside the rectangle are the rest looked at: the
// object still there and switched on, its graphic still on it (when the
// world changed shape since the layout), enabled and a raycast target.
GameObject* UiSystem::raycast(Vec2 p) const {
  const auto& targets = layout_.targets();
  const bool sameShape = layout_.structureVersion() == GameObject::structureVersion();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (!it->clip.Contains(p) || !it->rect.Contains(p)) continue;
    GameObject* g = it->object.get();
    if (!g || !g->activeInHierarchy()) continue;
    if (!sameShape && std::none_of(g->components().begin(), g->components().end(),
                                   [&](const auto& c) { return c.get() == it->graphic; }))
      continue;
    if (!it->graphic->enabled() || !it->graphic->raycastTarget) continue;
    if (it->graphic->hitAt(p, it->rect)) return g;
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
  // Updating their visuals only moves anchors; it switches nothing on or off.
  for (Slider* s : sliders_.get())
    if (s->enabled() && s->gameObject().activeInHierarchy()) s->updateVisuals();
  for (Scrollbar* s : scrollbars_.get())
    if (s->enabled() && s->gameObject().activeInHierarchy()) s->updateVisuals();
  // Rectangles and touch targets for the pointer; then, after the scroll
  // views follow it, whatever the handlers and views moved.
  layout_.refresh();
  pointerEvents();
  // Each view is checked again just before it syncs: a scroll bar's value
  // change runs game handlers that may switch off or destroy the views after it.
  const std::vector<ScrollRect*>& views = views_.get();
  for (ScrollRect* s : views) {
    const auto& live = Engine::get().componentsOfType<ScrollRect>();
    if (std::find(live.begin(), live.end(), static_cast<Component*>(s)) == live.end()) continue;
    if (s->enabled() && s->gameObject().activeInHierarchy()) s->sync();
  }
  layout_.refresh();
  widgets_.cmds.clear();
  if (buildDrawLists) layout_.paint(widgets_);

  gui_.cmds.clear();
  GUI::Pointer p;
  const auto sh = static_cast<float>(Screen::height);
  const Vec2 pos = Input::mousePosition();
  p.position = {pos.x, sh - pos.y};
  if (Input::GetMouseButtonDown(0)) guiPress_ = p.position;
  p.pressPosition = guiPress_;
  p.down = Input::GetMouseButtonDown(0);
  p.up = Input::GetMouseButtonUp(0);
  GUI::beginFrame(buildDrawLists ? &gui_ : nullptr, p, sh);
}

void UiSystem::render() { GUI::endFrame(); }

}  // namespace cb
