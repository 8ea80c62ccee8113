// The menu's +300 button with the real ad controller and the local ad
// network: a rewarded video watched to its end pays 300 coins into every
// coin label; one closed early pays nothing.
#include <gtest/gtest.h>

#include "ads/GoogleAdMobController.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

class RewardedVideo : public MenuTest, public ::testing::WithParamInterface<bool> {
 protected:
  RewardedVideo() {
    GoogleAdMobController::ResetStatics();
    ads::AdsSettings s;
    s.latency = 0.5f;
    s.initLatency = 0.25f;
    s.autoClose = GetParam();  // true: the viewer watches to the end
    ads::MobileAds::configure(s);
    analytics::Analytics::configure({});
  }
  ~RewardedVideo() override {
    engine.reset();
    ads::MobileAds::shutdown();
    analytics::Analytics::shutdown();
    GoogleAdMobController::ResetStatics();
  }
  /// The splash (with the ad controller) and on into the menu.
  void launch() {
    ASSERT_EQ(engine->scenes().loadNow("splash"), "");
    advance(3.0);
    ASSERT_EQ(engine->scenes().activeName(), "menu");
  }
  std::string label() { return at("Canvas/TopBar/Coins/Amount")->GetComponent<Text>()->text; }
};

TEST_P(RewardedVideo, PaysOnlyWhenWatchedToTheEnd) {
  Prefs::SetInt(keys::Coins, 20);
  launch();
  EXPECT_EQ(label(), "20");
  tap("Canvas/TopBar/WatchVideo", 3.0);
  ASSERT_TRUE(ads::MobileAds::network().presentation().has_value()) << "the video plays";
  if (GetParam()) {
    advance(12.0);
    EXPECT_EQ(Prefs::GetInt(keys::Coins), 320);
    EXPECT_EQ(label(), "320");
  } else {
    advance(1.0);
    EXPECT_TRUE(ads::MobileAds::network().closePresentation());
    advance(3.0);
    EXPECT_EQ(Prefs::GetInt(keys::Coins), 20);
    EXPECT_EQ(label(), "20");
  }
}

INSTANTIATE_TEST_SUITE_P(Viewer, RewardedVideo, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WatchesToTheEnd" : "ClosesEarly"; });

}  // namespace
}  // namespace cb::test
