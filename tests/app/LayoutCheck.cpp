/*
 * Takes a snapshot of the UI in the running engine and reports layout faults as text lines, along
 * with the rectangles they were judged from. One walk over the objects checks drawn elements and
 * text, and collects timers and the controls a pointer can really hit. A second walk adds the
 * on-screen wheel, which has its own rectangle outside the canvas layout. Only then are controls
 * compared with each other, and controls and timers with the banner slots, since those passes need
 * the finished lists. All rectangles are compared in screen pixels with the origin at the bottom
 * left.
 */
#include "tests/app/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "platform/ads_sdk/AdsOverlay.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UiSystem.h"
#include "vehicle/onscreen_steer.h"

namespace cb::test {
namespace {

// Undoes the sRGB curve, because luminance must be summed from linear light: a stored 0.5 becomes
// about 0.214.
float channel(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float luminance(const Color& c) { return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b); }
// Blends by the top colour's alpha and returns an opaque result; the alpha of the lower colour is
// ignored, so it must already be opaque.
Color over(const Color& top, const Color& under) {
  const float a = std::clamp(top.a, 0.f, 1.f);
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1.f};
}
// Negative sides count as zero; otherwise two of them would multiply into a positive area.
float area(const Rect& r) { return std::max(0.f, r.width) * std::max(0.f, r.height); }

std::string pathOf(const GameObject* g) {
  std::string p = g->name;
  for (const GameObject* a = g->parent(); a; a = a->parent()) p = a->name + "/" + p;
  return p;
}
bool isAncestor(const GameObject* a, const GameObject* of) {
  for (const GameObject* g = of; g; g = g->parent())
    if (g == a) return true;
  return false;
}
bool underMask(const GameObject* g) {
  for (const GameObject* a = g->parent(); a; a = a->parent())
    if (auto* m = a->GetComponent<RectMask2D>(); m && m->enabled()) return true;
  return false;
}
// The nearest canvas decides alone: a disabled canvas further up is not looked at, and an object
// under no canvas is left out.
bool underEnabledCanvas(const GameObject* g) {
  for (const GameObject* a = g; a; a = a->parent())
    if (auto* c = a->GetComponent<Canvas>()) return c->enabled();
  return false;
}
// Flips from a top-left to a bottom-left origin: on a 720-pixel screen, y 10 with height 50
// becomes y 660.
Rect guiToScreen(const Rect& r) { return {r.x, static_cast<float>(Screen::height) - r.y - r.height, r.width, r.height}; }
std::string str(const Rect& r) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.width, r.height);
  return b;
}

/// The colour under a text: its own image or the nearest drawn image above it
/// in the hierarchy whose rectangle holds the text. Null when the text stands
/// on the 3D world (or on something mostly transparent).
const Image* backgroundOf(const GameObject* g, const Rect& textRect) {
  for (const GameObject* a = g; a; a = a->parent()) {
    const auto* img = a->GetComponent<Image>();
    const auto* rt = a->GetComponent<RectTransform>();
    if (!img || !img->enabled() || !rt) continue;
    if (img->color.a < 0.05f) continue;  // an invisible touch area
    const Rect in = rt->screenRect().intersect(textRect);
    // An image covering less than half of the text's rectangle does not count as its background,
    // so the search goes on upwards.
    if (area(in) < 0.5f * area(textRect)) continue;
    // A faint image (alpha from 0.05 up to 0.5) ends the search with null, so the text gets no
    // contrast check.
    return img->color.a >= 0.5f ? img : nullptr;
  }
  return nullptr;
}

}  // namespace

// Runs from 1 for equal luminance to 21 for black on white, in either argument order. Alpha is not
// considered, so translucent colours must be blended first.
float contrastRatio(const Color& a, const Color& b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

LayoutReport checkLayout() {
  LayoutReport rep;
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  const Rect screen{0, 0, W, H};
  UiSystem* ui = Engine::get().system<UiSystem>();
  // Reachable: the pointer lands on it at its centre or near a corner (a
  // panel over the screen hides what is behind it).
  auto reachable = [&](const GameObject* g, const Rect& r) {
    if (!ui) return false;
    // The corner probes sit 4 pixels inside, or a quarter of the side on small controls, so that
    // they do not land on the edge: an 8-pixel width gives 2.
    const float ix = std::min(4.f, r.width * 0.25f), iy = std::min(4.f, r.height * 0.25f);
    for (const Vec2 p : {r.center(), Vec2(r.x + ix, r.y + iy), Vec2(r.xMax() - ix, r.y + iy),
                         Vec2(r.x + ix, r.yMax() - iy), Vec2(r.xMax() - ix, r.yMax() - iy)})
      if (GameObject* hit = ui->raycast(p); hit && isAncestor(g, hit)) return true;
    return false;
  };
  std::vector<LayoutElement> timers;
  Engine::get().forEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy() || !underEnabledCanvas(&g)) return;
    const auto* rt = g.GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    const std::string path = pathOf(&g);
    const auto* img = g.GetComponent<Image>();
    const auto* text = g.GetComponent<Text>();
    const bool drawn = (img && img->enabled() && img->color.a > 0.05f) ||
                       (text && text->enabled() && !text->text.empty() && text->color.a > 0.05f);
    // Content under an enabled mask may run past the screen, as a scrolled list does. The
    // exemption covers this check only; masked text is still measured below.
    if (drawn && !underMask(&g)) {
      const Rect in = r.intersect(screen);
      if (area(r) > 0 && area(in) + 1.f < area(r)) rep.faults.push_back("off the screen: " + path + " " + str(r));
    }
    if (text && text->enabled() && !text->text.empty() && text->color.a > 0.05f) {
      // Laid out with the painter's font, as the screen shows it.
      const Canvas* canvas = g.GetComponentInParent<Canvas>();
      // The rectangle is already in screen pixels, so the font size needs the canvas scale before
      // the two can be compared.
      const float scale = canvas ? canvas->scaleFor(W, H) : 1.f;
      const TextLayout lay = TextMetrics::ui(text->bold).layout(text->text, text->fontSize * scale, r.width);
      if (area(r) > 0 && (lay.width > r.width + 1.f || lay.height() > r.height + 1.f)) {
        char b[96];
        std::snprintf(b, sizeof b, " needs %.0fx%.0f in %.0fx%.0f", lay.width, lay.height(), r.width, r.height);
        rep.faults.push_back("text does not fit: " + path + " \"" + text->text + "\"" + b);
      }
      if (const Image* bg = backgroundOf(&g, r)) {
        // A translucent backdrop is judged over black and over white: the
        // world behind it may be either.
        float worst = 21.f;
        for (const Color under : {Color{0, 0, 0, 1}, Color{1, 1, 1, 1}}) {
          const Color back = over(bg->color, under);
          worst = std::min(worst, contrastRatio(over(text->color, back), back));
        }
        if (worst < 4.5f) {
          char b[64];
          std::snprintf(b, sizeof b, " %.2f:1", worst);
          rep.faults.push_back("low contrast: " + path + " \"" + text->text + "\"" + b);
        }
      }
      // Timers are recognised by path and kept apart: they are not controls, so they join the
      // banner check but not the overlap check.
      if (path.find("TimeText") != std::string::npos) timers.push_back({path, r});
    }
    const auto* sel = g.GetComponent<Selectable>();
    if (sel && sel->enabled() && sel->IsInteractable() && reachable(&g, r)) rep.interactive.push_back({path, r});
  });
  // The immediate-mode wheel, while it is drawn.
  Engine::get().forEachObject([&](GameObject& g) {
    const auto* w = g.GetComponent<onscreen_steer>();
    // The wheel counts only at normal time scale, so a paused game does not report it against the
    // panel on top.
    if (!w || !w->isActiveAndEnabled() || Time::timeScale() != 1.f) return;
    const Rect r = guiToScreen(w->position());
    rep.interactive.push_back({pathOf(&g) + " (wheel)", r});
    if (area(r.intersect(screen)) + 1.f < area(r)) rep.faults.push_back("off the screen: the wheel " + str(r));
  });

  // Interactive elements that overlap, neither holding the other.
  for (size_t i = 0; i < rep.interactive.size(); ++i)
    for (size_t j = i + 1; j < rep.interactive.size(); ++j) {
      const LayoutElement &a = rep.interactive[i], &b = rep.interactive[j];
      // The added slash keeps siblings apart: "C/A" holds "C/A/L" but not "C/AB".
      if (a.path.rfind(b.path + "/", 0) == 0 || b.path.rfind(a.path + "/", 0) == 0) continue;
      // Up to one square pixel of overlap is tolerated, so rounding at touching edges is no fault.
      if (area(a.rect.intersect(b.rect)) > 1.f)
        rep.faults.push_back("overlap: " + a.path + " " + str(a.rect) + " and " + b.path + " " + str(b.rect));
    }

  // Banner slots on screen now.
  {
    std::set<std::string> creatives;
    for (const auto& b : ads::MobileAds::network().bannersOnScreen()) {
      const Rect r = guiToScreen(ads::bannerRect(b.position, b.size, Screen::width, Screen::height));
      rep.banners.push_back({"banner " + b.creative, r});
      // The insert fails for a creative already seen, so each repeat adds one fault.
      if (!creatives.insert(b.creative).second) rep.faults.push_back("one creative in two slots: " + b.creative);
    }
  }
  for (const LayoutElement& s : rep.banners) {
    for (const LayoutElement& e : rep.interactive)
      if (area(e.rect.intersect(s.rect)) > 1.f) rep.faults.push_back("under a banner slot: " + e.path + " " + str(e.rect));
    for (const LayoutElement& e : timers)
      if (area(e.rect.intersect(s.rect)) > 1.f) rep.faults.push_back("timer under a banner slot: " + e.path);
  }
  return rep;
}

}  // namespace cb::test
