// The ads on the screen: banner slots and the full-screen ad drawn in the
// immediate-mode pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ads_sdk/AdFormats.h"
#include "platform/ads_sdk/AdsOverlay.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ads_sdk/AdsTestSupport.h"

namespace cb::test {
namespace {

using namespace cb::ads;

struct SlotCase {
  AdPosition position;
  AdSize size;
  int width, height;
  Rect expected;
};

TEST(BannerRect, SlotsSitInTheirCornersAndScaleWithTheScreen) {
  const SlotCase cases[] = {
      {AdPosition::Top, kBannerSize, 1280, 720, {480, 0, 320, 50}},
      {AdPosition::TopRight, kBannerSize, 1280, 720, {960, 0, 320, 50}},
      {AdPosition::Bottom, kBannerSize, 1280, 720, {480, 670, 320, 50}},
      {AdPosition::BottomLeft, kMediumRectangleSize, 1280, 720, {0, 470, 300, 250}},
      {AdPosition::TopLeft, kMediumRectangleSize, 1280, 720, {0, 0, 300, 250}},
      {AdPosition::TopRight, kBannerSize, 1920, 1080, {1440, 0, 480, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(positionName(c.position)) + " " + std::to_string(c.width));
    EXPECT_EQ(bannerRect(c.position, c.size, c.width, c.height), c.expected);
  }
}

class Overlay : public AdsTest {
 protected:
  // Text commands of the immediate-mode pass whose box contains `point`
  // (screen pixels, origin bottom-left).
  std::vector<std::string> textsAt(Vec2 point) {
    std::vector<std::string> out;
    auto* ui = engine->system<UiSystem>();
    if (!ui) return out;
    for (auto& c : ui->immediate().cmds)
      if (c.kind == UiDrawCmd::Kind::Text && Rect::MinMax(c.corner[0], c.corner[2]).Contains(point))
        out.push_back(c.text);
    return out;
  }
};

TEST_P(Overlay, DrawsTheTopRightBannerInItsSlotAndTheFullScreenAd) {
  ASSERT_NE(engine->system<UiSystem>(), nullptr);
  Screen::width = 1280;
  Screen::height = 720;
  GameObject::Create("ads")->AddComponent<AdsOverlay>();
  frames(1);
  BannerView banner(test_units::kBanner, kBannerSize, AdPosition::TopRight);
  banner.LoadAd({});
  InterstitialAd inter(test_units::kInterstitial);
  inter.LoadAd({});
  advance(0.6);
  // GUI y grows down; the draw list has its origin at the bottom-left.
  ASSERT_EQ(net().bannersOnScreen().size(), 1u);
  const auto inSlot = textsAt({1100, 720 - 25});
  EXPECT_NE(std::find(inSlot.begin(), inSlot.end(), net().bannersOnScreen()[0].creative),
            inSlot.end());
  const auto badge = textsAt({962 + 20, 720 - 9});
  EXPECT_NE(std::find(badge.begin(), badge.end(), "Test Ad"), badge.end());
  EXPECT_TRUE(textsAt({200, 720 - 25}).empty()) << "nothing in the top-left corner";

  inter.Show();
  frames(2);
  const auto corner = textsAt({1280 - 90, 720 - 45});
  ASSERT_FALSE(corner.empty());
  EXPECT_EQ(corner.back(), "Close in 3");
  advance(3.1);
  EXPECT_EQ(textsAt({1280 - 90, 720 - 45}).back(), "Close  X");
}

// WCAG's relative luminance of a colour and the contrast ratio of two.
float luminance(Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(Color a, Color b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Every text of the full-screen ads must read against what is drawn under its
// middle: the quads before it in the immediate-mode pass, blended in order
// over the dark game screen. Each text with too little contrast is named.
TEST_P(Overlay, EveryTextOfTheFullScreenAdsReadsAgainstItsBackground) {
  Screen::width = 1280;
  Screen::height = 720;
  GameObject::Create("ads")->AddComponent<AdsOverlay>();
  frames(1);
  auto unreadable = [&] {
    std::vector<std::string> out;
    const auto& cmds = engine->system<UiSystem>()->immediate().cmds;
    size_t texts = 0;
    for (size_t i = 0; i < cmds.size(); ++i) {
      if (cmds[i].kind != UiDrawCmd::Kind::Text) continue;
      ++texts;
      const Vec2 mid = (cmds[i].corner[0] + cmds[i].corner[2]) * 0.5f;
      Color under{0, 0, 0, 1};
      for (size_t k = 0; k < i; ++k) {
        const UiDrawCmd& q = cmds[k];
        if (q.kind != UiDrawCmd::Kind::Quad || !Rect::MinMax(q.corner[0], q.corner[2]).Contains(mid)) continue;
        const float a = q.color.a;
        under = {q.color.r * a + under.r * (1 - a), q.color.g * a + under.g * (1 - a), q.color.b * a + under.b * (1 - a), 1};
      }
      if (const float r = contrast(cmds[i].color, under); r < 4.5f)
        out.push_back(cmds[i].text + " (contrast " + std::to_string(r) + ")");
    }
    if (texts < 3) out.push_back("only " + std::to_string(texts) + " texts drawn");
    return out;
  };
  InterstitialAd inter(test_units::kInterstitial);
  inter.LoadAd({});
  RewardedAd video(test_units::kRewarded);
  video.LoadAd({});
  advance(0.6);
  ASSERT_TRUE(inter.IsLoaded());
  inter.Show();
  frames(2);
  ASSERT_TRUE(net().presentation());
  const std::string creative = net().presentation()->creative;
  EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "interstitial";
  // The creative's name heads the card, the rest of it below.
  const auto heads = textsAt({640, 720 - 0.27f * 720 - 80});
  EXPECT_NE(std::find(heads.begin(), heads.end(), creative.substr(0, creative.find(": "))), heads.end()) << creative;
  advance(3.1);
  ASSERT_TRUE(net().closePresentation());
  frames(2);

  ASSERT_TRUE(video.IsLoaded());
  video.Show();
  frames(2);
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "rewarded video";
  advance(0.5);
  net().closePresentation();
  frames(2);

  net().openInspector([] {});
  frames(2);
  EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "ad inspector";
}

INSTANTIATE_TEST_SUITE_P(Delivery, Overlay, ::testing::Bool(), deliveryName);

}  // namespace
}  // namespace cb::test
