// The shipped menu reads as a game screen at several window sizes: every
// panel's buttons lie on screen, big enough for a thumb and apart from each
// other, and every text stands out from what is drawn behind it (contrast
// ratio of at least 4.5:1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

// Lays out the menu at several window sizes and measures the result: button rectangles against the
// window and each other, the top bar against the banner's place, and text colours against what
// lies behind them. Each test opens the menu once, then showOnly isolates one panel at a time and
// forces a layout, which has to happen before rectangles are read. For contrast, behind() rebuilds
// the background colour under a text by walking the canvas in drawing order. The window size is
// shared static state, so the fixture sets it before the menu loads and puts it back afterwards.
struct Size {
  int w, h;
};

// Names of direct children of Canvas; a panel is measured only if it is listed here.
const char* kPanels[] = {"HomePanel", "BusInfoPanel", "BusGeragePanel", "ModeSelectionPanel", "ViewerScreen", "RemoteScreen", "PrivacyCanvas",
                         "controlSelectionPanel", "LevelSelectionPanel", "SettingPanel", "BuyCoinsPanel",
                         "NotEnoughCoins", "RateUsPopUp", "MoreGamesPanel", "ExitPanel"};

// Channels are made linear before weighting, so white gives 1 and black 0; alpha is ignored, so
// colours must be blended first.
double luminance(const Color& c) {
  auto ch = [](float v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
}
// Treats the lower colour as opaque and returns an opaque one: white at alpha 0.5 over black gives
// 0.5 in each channel.
Color over(const Color& top, const Color& under) {
  return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
          top.b * top.a + under.b * (1 - top.a), 1};
}
// Dividing the lighter by the darker makes the argument order irrelevant; the result runs from 1
// for equal colours to 21 for black on white.
double contrast(const Color& a, const Color& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Starts at the parent, so an object that carries a ScrollRect itself does not count as inside
// one.
bool insideScroll(GameObject* g) {
  for (GameObject* p = g->parent(); p; p = p->parent())
    if (p->GetComponent<ScrollRect>()) return true;
  return false;
}

class MenuLayout : public MenuTest, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    saved_ = {Screen::width, Screen::height};
    Screen::width = GetParam().w;
    Screen::height = GetParam().h;
  }
  void TearDown() override {
    Screen::width = saved_.w;
    Screen::height = saved_.h;
  }
  /// Shows only `panel` (and the top bar), lays the canvas out.
  GameObject* showOnly(const std::string& panel) {
    GameObject* canvas = at("Canvas");
    for (size_t i = 0; i < canvas->childCount(); ++i) {
      GameObject* c = canvas->child(i);
      // The top bar is left as it is because it is on screen together with the panels.
      if (c->name != "TopBar") c->SetActive(c->name == panel);
    }
    advance(1.5);  // entry movements done
    // Run by hand so that the rectangles match the panel just switched on.
    engine->system<UiSystem>()->layout();
    return at("Canvas/" + panel);
  }
  /// What is drawn behind `g`: the images of the objects drawn before it
  /// whose rectangle holds its centre, composited over the backdrop.
  Color behind(GameObject* g) {
    // Only the centre point is sampled; an image that covers just an edge of the object does not
    // count.
    const Vec2 c = g->GetComponent<RectTransform>()->screenRect().center();
    Color bg{0.078f, 0.125f, 0.227f, 1};  // the menu's clear colour
    // Returns true once it reaches the target, which ends the whole walk, so anything drawn later
    // is left out.
    std::function<bool(GameObject*)> walk = [&](GameObject* o) {
      // Tested before the image is blended, so the object's own image is not part of its
      // background.
      if (o == g) return true;
      // Children of an inactive object are not drawn, so the whole branch is skipped.
      if (!o->activeSelf()) return false;
      auto* rt = o->GetComponent<RectTransform>();
      if (auto* img = o->GetComponent<Image>(); img && img->enabled() && rt && rt->screenRect().Contains(c))
        bg = over(img->color, bg);
      for (size_t i = 0; i < o->childCount(); ++i)
        if (walk(o->child(i))) return true;
      return false;
    };
    walk(at("Canvas"));
    return bg;
  }
  // The size found before the test, restored in TearDown so that later tests do not inherit this
  // one.
  Size saved_{};
};

TEST_P(MenuLayout, ButtonsAreOnScreenThumbSizedAndApart) {
  openMenu();
  for (const char* name : kPanels) {
    SCOPED_TRACE(name);
    GameObject* panel = showOnly(name);
    std::vector<std::pair<std::string, Rect>> buttons;
    for (Button* b : panel->GetComponentsInChildren<Button>()) {
      GameObject& g = b->gameObject();
      if (insideScroll(&g)) continue;  // scrolled items are clipped to their view
      const Rect r = g.GetComponent<RectTransform>()->screenRect();
      const float scale = static_cast<float>(Screen::height) / 720.f;
      // TapArea is excused from the size rule only; the window and overlap checks still include
      // it.
      if (g.name != "TapArea") {
        // The limit grows with the window: 60 pixels at a height of 720, 45 at 540 and 90 at 1080.
        EXPECT_GE(std::min(r.width, r.height), 60.f * scale) << g.path() << " is too small for a thumb";
      }
      // Half a pixel of tolerance on each side absorbs rounding in the layout.
      EXPECT_GE(r.x, -0.5f) << g.path();
      EXPECT_GE(r.y, -0.5f) << g.path();
      EXPECT_LE(r.xMax(), Screen::width + 0.5f) << g.path();
      EXPECT_LE(r.y + r.height, Screen::height + 0.5f) << g.path();
      buttons.emplace_back(g.path(), r);
    }
    // Starting j after i compares each pair once and never a button with itself.
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const Rect o = buttons[i].second.intersect(buttons[j].second);
        // An area below one square pixel passes, so buttons may touch along an edge.
        EXPECT_LT(o.width * o.height, 1.f) << buttons[i].first << " overlaps " << buttons[j].first;
      }
  }
}

TEST_P(MenuLayout, TheTopBarLeavesTheBannerSlotFree) {
  openMenu();
  engine->system<UiSystem>()->layout();
  // The top banner: 320x50 at the top centre, scaled with the window's height.
  const float s = static_cast<float>(Screen::height) / 720.f;
  // y grows upwards here: at 1280x720 the slot spans x 480 to 800 and y 670 to 720, the top edge.
  const Rect banner{Screen::width / 2.f - 160 * s, Screen::height - 50 * s, 320 * s, 50 * s};
  for (const char* part : {"Title", "Coins", "WatchVideo"}) {
    const Rect r = at(std::string("Canvas/TopBar/") + part)->GetComponent<RectTransform>()->screenRect();
    const Rect o = r.intersect(banner);
    EXPECT_LT(o.width * o.height, 1.f) << part;
  }
}

TEST_P(MenuLayout, EveryTextStandsOutFromItsBackground) {
  openMenu();
  for (const char* name : kPanels) {
    SCOPED_TRACE(name);
    GameObject* panel = showOnly(name);
    std::vector<GameObject*> withText;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
      if (!o->activeSelf()) return;
      // Empty labels draw nothing, so they have no contrast to measure.
      if (auto* t = o->GetComponent<Text>(); t && !t->text.empty()) withText.push_back(o);
      for (size_t i = 0; i < o->childCount(); ++i) collect(o->child(i));
    };
    collect(panel);
    collect(at("Canvas/TopBar"));
    for (GameObject* o : withText) {
      const Color fg = o->GetComponent<Text>()->color;
      // The text is blended over its background first, so a half-transparent label is judged by
      // the colour that is seen.
      EXPECT_GE(contrast(over(fg, behind(o)), behind(o)), 4.5) << o->path() << " '" << o->GetComponent<Text>()->text << "'";
    }
  }
}

// 1024x768 is the only 4:3 window among 16:9 ones, so it checks a narrower shape as well as
// another scale.
INSTANTIATE_TEST_SUITE_P(Windows, MenuLayout, ::testing::Values(Size{1280, 720}, Size{1024, 768}, Size{1920, 1080}, Size{960, 540}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
}  // namespace cb::test
