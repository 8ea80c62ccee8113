/*
 * Enabled buttons keep themselves in one shared list, and value() polls that list by kind, so
 * nothing has to be sent to the vehicle. Each poll works out afresh whether a button is held, from
 * its pressed flag, the current touches or the mouse, and Update uses the same test to switch the
 * two looks.
 */
#include "platform/car/CarTouchButton.h"

#include <algorithm>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/input/Input.h"

namespace cb {
namespace {

std::vector<Ref<CarTouchButton>>& live() {
  static std::vector<Ref<CarTouchButton>> v;
  return v;
}

bool inside(const Vec4& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w; }

}  // namespace

bool CarTouchButton::held() const {
  if (pressing) return true;
  // Without an area only PointerDown and PointerUp count, so the default rect never catches a
  // touch.
  if (rect.z <= 0 || rect.w <= 0) return false;
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && inside(rect, t.position)) return true;
  }
  // The mouse is read only when there is no touch at all, so a finger elsewhere hides a mouse
  // press.
  return Input::touchCount() == 0 && Input::GetMouseButton(0) && inside(rect, Input::mousePosition());
}

void CarTouchButton::OnEnable() { live().emplace_back(this); }

void CarTouchButton::Update() {
  const bool h = held();
  if (GameObject* g = pressedLook.get(); g && g->activeSelf() != h) g->SetActive(h);
  if (GameObject* g = unpressedLook.get(); g && g->activeSelf() == h) g->SetActive(!h);
}

void CarTouchButton::OnDisable() {
  pressing = false;  // a hidden button cannot be held
  // Entries whose button is gone are dropped along with this one.
  std::erase_if(live(), [&](const Ref<CarTouchButton>& r) { return !r || r.get() == this; });
}

float CarTouchButton::value(CarButtonKind k) {
  for (auto& r : live())
    if (CarTouchButton* b = r.get(); b && b->kind == k && b->held()) return 1.f;
  return 0.f;
}

void CarTouchButton::describe(TypeBuilder<CarTouchButton>& d) {
  d.field("kind", &CarTouchButton::kind, "0 throttle, 1 brake (reverse pedal), 2 left, 3 right, 4 hand brake, 5 stop");
  d.field("pressedLook", &CarTouchButton::pressedLook, "shown while held");
  d.field("unpressedLook", &CarTouchButton::unpressedLook, "shown while not held");
  d.field("rect", &CarTouchButton::rect, "x, y, w, h pixels from bottom-left; 0 w: events only");
  d.method("PointerDown", &CarTouchButton::PointerDown);
  d.method("PointerUp", &CarTouchButton::PointerUp);
}

}  // namespace cb
