#pragma once
// An engine test with the game's ads and analytics running as they do in the
// shipped game, but answering on the main thread within a tenth of a second,
// and the game's statics (progress, input, ad controller, clock) reset before
// and after each test.
#include "ads/GoogleAdMobController.h"
#include "ads/LocalClock.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/input/Input.h"
#include "session/GameManager.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

class AdsGameTest : public EngineTest {
 protected:
  AdsGameTest() {
    GameManager::Instance().resetForTests();
    Input::reset();
    GoogleAdMobController::ResetStatics();
    LocalClock::resetForTests();
    analytics::Analytics::configure({});
    ads::AdsSettings s;
    s.latency = 0.1f;
    s.initLatency = 0.1f;
    s.deliverOnMainThread = true;
    ads::MobileAds::configure(s);
  }
  ~AdsGameTest() override {
    engine.reset();
    ads::MobileAds::shutdown();
    analytics::Analytics::shutdown();
    GoogleAdMobController::ResetStatics();
    GameManager::Instance().resetForTests();
    Input::reset();
  }
};

}  // namespace cb::test
