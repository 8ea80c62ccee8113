// A run started straight in a scene (--level, --parking, --event, --tutorial,
// --scene menu) has the banners that scene has when the player comes to it
// from the menu: the top banner of the menu stays in the menu and the event
// route, and a level or parking course has the top-right one instead.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "ads/GoogleAdMobController.h"
#include "ads/LocalClock.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/FirstScene.h"
#include "platform/ads_sdk/AdNetwork.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/input/Input.h"
#include "session/GameManager.h"
#include "session/Scenes.h"
#include "tests/support/AdsGameFixture.h"

namespace cb::test {
namespace {

struct Start {
  const char* name;
  const char* scene;
  void (*select)();
  bool topBanner, topRightBanner;
  friend void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }
};

class DirectStart : public AdsGameTest, public ::testing::WithParamInterface<Start> {
 protected:
  std::set<ads::AdPosition> bannersShown() {
    std::set<ads::AdPosition> at;
    for (const auto& b : ads::MobileAds::network().bannersOnScreen()) at.insert(b.position);
    return at;
  }
};

TEST_P(DirectStart, ShowsTheBannersOfTheSceneEnteredFromTheMenu) {
  GetParam().select();
  ASSERT_EQ(loadFirstScene(*engine, GetParam().scene), "");
  // Past the ads' start-up and the level's lay-out (the instruction panel is up).
  for (int i = 0; i < 8 * 60; ++i) frames(1, 1.0 / 60.0);
  const auto shown = bannersShown();
  EXPECT_EQ(shown.count(ads::AdPosition::Top) == 1, GetParam().topBanner) << "the menu's top-centre banner";
  EXPECT_EQ(shown.count(ads::AdPosition::TopRight) == 1, GetParam().topRightBanner) << "the level's top-right banner";
  // Back in the menu the top banner returns, as after any level.
  if (!GetParam().topBanner) {
    GoogleAdMobController::_instance->ShowAds(AdsType::showMTopBanner);
    for (int i = 0; i < 60; ++i) frames(1, 1.0 / 60.0);
    EXPECT_EQ(bannersShown().count(ads::AdPosition::Top), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DirectStart,
    ::testing::Values(Start{"Menu", scenes::Menu, [] { selectCareerLevel(0); }, true, false},
                      Start{"CareerLevel", scenes::Career, [] { selectCareerLevel(3); }, false, true},
                      Start{"ParkingCourse", scenes::Parking, [] { selectParkingLevel(1); }, false, true},
                      Start{"Tutorial", scenes::Career, [] { selectTutorial(); }, false, false}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace cb::test
