/*
 * Draws the ad network's screen state in immediate mode and passes the viewer's clicks back to it.
 * Each OnGUI() pass takes fresh copies from the shared network, draws the banners, then any
 * full-screen presentation after them. The drawing code keeps no state of its own: countdowns,
 * reward and progress come from the copied Presentation, and a click only calls clickBanner() or
 * closePresentation(), whose effect shows in a later pass. Sizes are written for a 720-pixel-high
 * screen and scaled by the real height.
 */
#include "platform/ads_sdk/AdsOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/ads_sdk/MobileAds.h"
#include "platform/core/Describe.h"
#include "platform/core/Screen.h"
#include "platform/ui/GUI.h"

namespace cb::ads {
namespace {

const Color kBannerBg{0.10f, 0.22f, 0.45f, 0.95f};
const Color kFullBg{0.04f, 0.05f, 0.08f, 0.97f};
const Color kAccent{1.0f, 0.80f, 0.20f, 1.0f};
const Color kCardBg{0.09f, 0.20f, 0.42f, 1.0f};
const Color kCardText{0.80f, 0.86f, 0.95f, 1.0f};
const Color kClear{0, 0, 0, 0};

GUIStyle style(int size, TextAnchor a, Color text, Color bg = {0, 0, 0, 0}, bool bold = false) {
  GUIStyle s;
  s.fontSize = size;
  s.alignment = a;
  s.textColor = text;
  s.background = bg;
  s.bold = bold;
  return s;
}

const char* badge(bool test) { return test ? "Test Ad" : "Ad"; }

}  // namespace

// Scales by height alone, so a banner keeps its proportions on wide and narrow screens. At
// 1920x1080 the scale is 1.5: a 320x50 banner becomes 480x75, at x 720 for Top and at (1440, 1005)
// for BottomRight.
Rect bannerRect(AdPosition position, AdSize size, int width, int height) {
  const float scale = static_cast<float>(height) / 720.f;
  const float w = size.width * scale, h = size.height * scale;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  switch (position) {
    case AdPosition::Top: return {(W - w) / 2, 0, w, h};
    case AdPosition::TopLeft: return {0, 0, w, h};
    case AdPosition::TopRight: return {W - w, 0, w, h};
    case AdPosition::Bottom: return {(W - w) / 2, H - h, w, h};
    case AdPosition::BottomLeft: return {0, H - h, w, h};
    case AdPosition::BottomRight: return {W - w, H - h, w, h};
    case AdPosition::Center: return {(W - w) / 2, (H - h) / 2, w, h};
  }
  return {0, 0, w, h};
}

void AdsOverlay::OnGUI() {
  auto net = MobileAds::shared();
  for (const auto& b : net->bannersOnScreen()) drawBanner(*net, b);
  if (auto p = net->presentation()) drawFullScreen(*net, *p);
}

void AdsOverlay::drawBanner(AdNetwork& net, const BannerOnScreen& b) {
  const Rect r = bannerRect(b.position, b.size, Screen::width, Screen::height);
  const float scale = static_cast<float>(Screen::height) / 720.f;
  // Splits the 50-high standard banner from the 250-high rectangle, which has room for larger,
  // centred text.
  const bool big = b.size.height > 100;
  // The button has no caption and covers the whole banner; the creative and badge are labels
  // placed over it. clickBanner() checks again that the banner is displayed, so a click on an
  // outdated copy is harmless.
  if (GUI::Button(r, "", style(12, TextAnchor::MiddleCenter, {1, 1, 1, 1}, kBannerBg)))
    net.clickBanner(b.adId);
  const int fs = static_cast<int>(std::lround((big ? 22 : 14) * scale));
  // The badge spans 2 + 44 * scale from the left edge, which is 46 at scale 1, so text starting at
  // 50 misses it.
  const float left = (big ? 6 : 50) * scale;  // small banners keep the badge clear
  GUI::Label({r.x + left, r.y, r.width - left - 6 * scale, r.height}, b.creative,
             style(fs, big ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft, {1, 1, 1, 1}));
  GUI::Label({r.x + 2, r.y + 2, 44 * scale, 14 * scale}, badge(b.test),
             style(static_cast<int>(std::lround(10 * scale)), TextAnchor::MiddleCenter,
                   {0.1f, 0.1f, 0.1f, 1}, kAccent, true));
}

void AdsOverlay::drawFullScreen(AdNetwork& net, const Presentation& p) {
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  const float s = H / 720.f;
  const auto px = [s](float v) { return static_cast<int>(std::lround(v * s)); };
  GUI::Label({0, 0, W, H}, "", style(12, TextAnchor::MiddleCenter, {1, 1, 1, 1}, kFullBg));

  // The inspector replaces the ad layout entirely. It has no countdown, because its closableAfter
  // is 0, so its close button is there from the start.
  if (p.inspector) {
    GUI::Label({0, 40 * s, W, 50 * s}, "Ad inspector",
               style(px(36), TextAnchor::MiddleCenter, kAccent, kClear, true));
    float y = 110 * s;
    const auto loads = net.loadLog();
    // Shows the newest 12 loads: with 20 in the log it starts at index 8. The comparison also
    // keeps the unsigned subtraction from wrapping when there are fewer.
    const size_t first = loads.size() > 12 ? loads.size() - 12 : 0;
    for (size_t i = first; i < loads.size(); ++i, y += 34 * s) {
      const auto& l = loads[i];
      GUI::Label({80 * s, y, W - 160 * s, 30 * s},
                 fmt::format("{:<8} {:<22} {}  {}", l.network, formatName(l.format), l.unit,
                             l.filled ? "filled" : "no fill"),
                 style(px(18), TextAnchor::MiddleLeft, {1, 1, 1, 1}));
    }
    if (GUI::Button({W - 170 * s, 20 * s, 150 * s, 50 * s}, "Close")) net.closePresentation();
    return;
  }

  const char* kind = p.format == Format::Rewarded               ? "Rewarded video"
                     : p.format == Format::RewardedInterstitial ? "Rewarded ad"
                     : p.format == Format::AppOpen              ? "Welcome back"
                                                                : "Advertisement";
  GUI::Label({0, 0.18f * H, W, 50 * s}, kind, style(px(28), TextAnchor::MiddleCenter, kAccent));
  drawCard(p, {0.12f * W, 0.28f * H, 0.76f * W, 0.34f * H}, s);
  GUI::Label({20 * s, 20 * s, 90 * s, 26 * s}, badge(p.test),
             style(px(16), TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.1f, 1}, kAccent, true));

  const bool rewards = p.format == Format::Rewarded || p.format == Format::RewardedInterstitial;
  // t is clamped because elapsed can run past duration while the simulated viewer lingers, and a
  // zero duration gives a full bar instead of a division by zero. At 2.5 of 10 seconds the bar is
  // a quarter full.
  if (rewards) {
    // The bar fills over the whole video; the reward is paid when it is full.
    const float t = p.duration > 0 ? std::clamp(static_cast<float>(p.elapsed / p.duration), 0.f, 1.f) : 1.f;
    const Rect bar{0.15f * W, 0.72f * H, 0.7f * W, 18 * s};
    GUI::Label(bar, "", style(12, TextAnchor::MiddleCenter, {1, 1, 1, 1}, {0.25f, 0.25f, 0.3f, 1}));
    GUI::Label({bar.x, bar.y, bar.width * t, bar.height}, "",
               style(12, TextAnchor::MiddleCenter, {1, 1, 1, 1}, kAccent));
    // Rounded up, so 7.5 seconds left reads 8 and the count does not show 0 while time remains.
    // The earned text waits for the network's flag, not for the bar.
    const std::string note =
        p.rewardEarned ? std::string("Reward earned!")
                       : fmt::format("Reward in {} s", static_cast<int>(std::ceil(p.duration - p.elapsed)));
    GUI::Label({0, bar.yMax() + 8 * s, W, 36 * s}, note,
               style(px(22), TextAnchor::MiddleCenter, {1, 1, 1, 1}));
  }

  const Rect close{W - 170 * s, 20 * s, 150 * s, 50 * s};
  // An interstitial at 0.4 seconds has 2.6 left and reads "Close in 3". Formats with closableAfter
  // 0 get the button at once. closePresentation() applies the same limit itself, so this test only
  // decides what is drawn.
  const double left = p.closableAfter - p.elapsed;
  if (left > 0) {
    GUI::Label(close, fmt::format("Close in {}", static_cast<int>(std::ceil(left))),
               style(px(20), TextAnchor::MiddleCenter, {0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.25f, 0.9f}));
  } else if (GUI::Button(close, p.format == Format::AppOpen ? "Continue" : "Close  X")) {
    net.closePresentation();
  }
}

void AdsOverlay::drawCard(const Presentation& p, const Rect& card, float s) {
  const auto px = [s](float v) { return static_cast<int>(std::lround(v * s)); };
  // An accent frame round the card, a "Sponsored" line along its top, then
  // the creative: its name before the colon as the headline, the rest below.
  const float edge = 3 * s;
  // The frame is the full card filled with the accent colour; the inner rectangle drawn next
  // leaves a rim of edge on each side.
  GUI::Label(card, "", style(12, TextAnchor::MiddleCenter, kAccent, kAccent));
  const Rect inner{card.x + edge, card.y + edge, card.width - 2 * edge, card.height - 2 * edge};
  GUI::Label(inner, "", style(12, TextAnchor::MiddleCenter, kCardText, kCardBg));
  const float pad = 24 * s;
  GUI::Label({inner.x + pad, inner.y + 10 * s, inner.width - 2 * pad, 26 * s},
             "Sponsored",
             style(px(16), TextAnchor::MiddleLeft, kCardText, kClear));
  // Splits at the first colon followed by a space: "Event Route: eight stops, 500 coins" gives the
  // headline "Event Route" and, two characters past the colon, the body "eight stops, 500 coins".
  // Without one the whole text is the body.
  const size_t colon = p.creative.find(": ");
  const std::string headline = colon == std::string::npos ? std::string() : p.creative.substr(0, colon);
  const std::string body = colon == std::string::npos ? p.creative : p.creative.substr(colon + 2);
  // Space left under the "Sponsored" line and above the bottom padding. On a 720-high screen the
  // inner card is 238.8 high, leaving 170.8, shared 45 to 55 between headline and body.
  const float top = inner.y + 44 * s, height = inner.yMax() - top - pad;
  if (headline.empty()) {
    GUI::Label({inner.x + pad, top, inner.width - 2 * pad, height}, body,
               style(px(40), TextAnchor::MiddleCenter, {1, 1, 1, 1}, kClear, true));
    return;
  }
  GUI::Label({inner.x + pad, top, inner.width - 2 * pad, height * 0.45f}, headline,
             style(px(52), TextAnchor::MiddleCenter, kAccent, kClear, true));
  GUI::Label({inner.x + pad, top + height * 0.45f, inner.width - 2 * pad, height * 0.55f}, body,
             style(px(32), TextAnchor::MiddleCenter, {1, 1, 1, 1}, kClear));
}

void AdsOverlay::describe(TypeBuilder<AdsOverlay>&) {}

}  // namespace cb::ads
