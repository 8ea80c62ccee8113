// The ads on the screen: banner slots and the full-screen ad drawn in the
// immediate-mode pass.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Delivery, Overlay, ::testing::Bool(), deliveryName);

}  // namespace
}  // namespace cb::test
