/*
 * Moves, scales and fades one UI object between its resting state and a hidden one. EnableAnim and
 * DisableAnim only set the direction and the start time; Update then turns elapsed real time into
 * a progress value and apply places the object for it. Positions and scales are derived from the
 * recorded rest, so recordRest has to run before the first apply.
 */
#include "session/UiAnmations.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace cb {
namespace {
// Runs from 0 at t = 0 to 1 at t = 1, peaking at about 1.10 near t = 0.58 before it settles.
float easeOutBack(float t) {
  const float c1 = 1.70158f, c3 = c1 + 1;
  return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
}
float easeOutCubic(float t) { return 1 - std::pow(1 - t, 3.f); }

CanvasGroup& groupOf(GameObject& g) {
  if (auto* cg = g.GetComponent<CanvasGroup>()) return *cg;
  return *g.AddComponent<CanvasGroup>();
}
}  // namespace

void UiAnmations::recordRest() {
  // Recorded once only: a second reading in mid-movement would take a displaced position as the
  // resting one. Children added later are not in the list and stay unmoved.
  if (recorded_) return;
  recorded_ = true;
  GameObject& g = gameObject();
  rest_.object = Ref<GameObject>(&g);
  if (auto* rt = g.GetComponent<RectTransform>()) rest_.anchoredPosition = rt->anchoredPosition;
  rest_.scale = g.transform().localScale();
  for (size_t i = 0; i < g.childCount(); ++i) {
    GameObject* c = g.child(i);
    Rest r;
    r.object = Ref<GameObject>(c);
    if (auto* rt = c->GetComponent<RectTransform>()) r.anchoredPosition = rt->anchoredPosition;
    r.scale = c->transform().localScale();
    children_.push_back(r);
  }
}

void UiAnmations::OnEnable() { EnableAnim(); }

void UiAnmations::EnableAnim() {
  recordRest();
  entering_ = true;
  running_ = true;
  startedAt_ = Time::unscaledTime();
  // Puts the object at its starting pose at once, so it is not left at rest until the next Update.
  apply(0);
}

// An exit started during an entry begins from the fully shown pose, not from where the entry had
// got to. It ends at alpha 0 with the object still active.
void UiAnmations::DisableAnim() {
  recordRest();
  entering_ = false;
  running_ = true;
  startedAt_ = Time::unscaledTime();
  apply(0);
}

float UiAnmations::progress() const {
  if (!running_) return 1.f;
  if (AnimDuration <= 0) return 1.f;
  return clamp01(static_cast<float>((Time::unscaledTime() - startedAt_) / AnimDuration));
}

void UiAnmations::Update() {
  if (!running_) return;
  const float t = progress();
  apply(t);
  // Cleared only after apply has run with t = 1, so the last frame lands exactly on the end pose.
  if (t >= 1) running_ = false;
}

// Places the object (and for the scroll bar kind its children) at progress t
// of the current movement; t = 1 of an entry is the resting state.
void UiAnmations::apply(float t) {
  // A zero or negative duration jumps straight to the end pose, even on the first apply(0).
  if (AnimDuration <= 0) t = 1;
  GameObject& g = gameObject();
  auto* rt = g.GetComponent<RectTransform>();
  const float shown = entering_ ? t : 1 - t;  // 1 = fully in place and visible
  const float in = easeOutCubic(shown);
  // The minimum gives a slide some travel even when sizeDelta is small or zero.
  const Vec2 size = rt ? glm::max(rt->sizeDelta, Vec2(200, 120)) : Vec2(200, 120);
  Vec2 offset{0, 0};
  float alpha = in;
  float scale = 1;
  switch (AnimationName) {
    case AnimName::FlashAndFadeTopBar:
      // Overshoots to full brightness quickly, then settles: a flash.
      alpha = entering_ ? std::min(1.f, 2.f * shown) : shown;
      // The swell peaks at 1.06 halfway through, where alpha has just reached 1, and is back to
      // about 1 at the end.
      scale = entering_ ? 1 + 0.06f * std::sin(shown * 3.14159f) : 1;
      break;
    case AnimName::UpSlidAndFadeBottomBar: offset = {0, -size.y * (1 - in)}; break;
    // With a height of 300, halfway through an entry the easing gives 0.875, so 37.5 units remain.
    case AnimName::DownSlidAndFadeBottomBar: offset = {0, size.y * (1 - in)}; break;
    case AnimName::LeftSlidAndFadeBottomBar: offset = {size.x * (1 - in), 0}; break;
    case AnimName::RightSlidAndFadeBottomBar: offset = {-size.x * (1 - in), 0}; break;
    case AnimName::ScrollBarWithFade: {
      const size_t n = std::max<size_t>(1, children_.size());
      for (size_t i = 0; i < children_.size(); ++i) {
        GameObject* c = children_[i].object.get();
        if (!c) continue;
        // Each child starts a little after the previous one.
        const float start = 0.5f * static_cast<float>(i) / n;
        // With four children, the third starts at t = 0.25; at t = 0.625 it is halfway and 15
        // units from rest. All finish together at t = 1, and on exit they all move at once.
        const float ct = entering_ ? clamp01((t - start) / (1 - start)) : t;
        const float cin = easeOutCubic(entering_ ? ct : 1 - ct);
        if (auto* crt = c->GetComponent<RectTransform>())
          crt->anchoredPosition = children_[i].anchoredPosition + Vec2(120.f * (1 - cin), 0);
      }
      break;
    }
    case AnimName::ScaleUpDownWithFade:
      scale = entering_ ? 0.6f + 0.4f * easeOutBack(shown) : 0.6f + 0.4f * shown;
      break;
  }
  if (rt) rt->anchoredPosition = rest_.anchoredPosition + offset;
  g.transform().setLocalScale(Vec3(rest_.scale.x * scale, rest_.scale.y * scale, rest_.scale.z));
  groupOf(g).alpha = clamp01(alpha);
}

void UiAnmations::describe(TypeBuilder<UiAnmations>& d) {
  d.field("AnimDuration", &UiAnmations::AnimDuration, "seconds of the transition");
  d.field("AnimationName", &UiAnmations::AnimationName,
          "0 FlashAndFadeTopBar, 1 UpSlid, 2 DownSlid, 3 LeftSlid, 4 RightSlid, 5 ScrollBarWithFade, 6 ScaleUpDownWithFade");
  d.method("EnableAnim", &UiAnmations::EnableAnim);
  d.method("DisableAnim", &UiAnmations::DisableAnim);
}

}  // namespace cb
