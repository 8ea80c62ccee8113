#pragma once
// A scene holding the ad controller as the splash scene has it: the second
// network's wrapper on the same object, the top-right backdrop and the
// wait-on-ad overlay as children, and the reward hook bound to GiveReward.
#include <memory>
#include <string>

#include "ads/GoogleAdMobController.h"
#include "ads/LocalClock.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Log.h"
#include "tests/platform/ads_sdk/AdsTestSupport.h"

namespace cb::test {

inline std::string controllerScene(bool withPartner, const std::string& extraFields = "") {
  return R"({"objects": [{"name": "GoogleAdMobController", "components": [
      {"type": "GoogleAdMobController", "fields": {
        "bannerViewTopRightBg": "GoogleAdMobController/TopRightBg",
        "LoadingPopUp": "GoogleAdMobController/LoadingPopUp",
        "waitText": "GoogleAdMobController/LoadingPopUp/Text",
        "OnUserEarnedRewardEvent": [{"target": "GoogleAdMobController",
          "component": "GoogleAdMobController", "method": "GiveReward"}])" +
         extraFields + R"(}})" + (withPartner ? R"(, {"type": "PartnerAds"})" : "") + R"(],
    "children": [
      {"name": "TopRightBg", "active": false},
      {"name": "LoadingPopUp", "active": false, "children": [
        {"name": "Text", "components": [{"type": "Text"}]}]}]}]})";
}

class AdsControllerTest : public AdsTest {
 protected:
  AdsControllerTest() {
    GoogleAdMobController::ResetStatics();
    LocalClock::resetForTests();
    analytics::Analytics::configure({});
  }
  ~AdsControllerTest() override {
    GoogleAdMobController::ResetStatics();
    LocalClock::resetForTests();
    analytics::Analytics::shutdown();
  }
  /// Loads the controller scene and runs its first frame (t = 0).
  GoogleAdMobController* start(bool withPartner = true, const std::string& extraFields = "") {
    loadSceneText(controllerScene(withPartner, extraFields));
    frames(1);
    return GoogleAdMobController::_instance.get();
  }
  /// A fresh app run inside one test: no objects, no statics, a new network.
  void resetWorld() {
    while (!engine->roots().empty()) DestroyImmediate(engine->roots().back().get());
    GoogleAdMobController::ResetStatics();
    LocalClock::resetForTests();
    reconfigure(quickAds(GetParam()));
    log = std::make_unique<LogCapture>();
  }
  GameObject* child(const char* path) {
    return GoogleAdMobController::_instance->gameObject().findChild(path);
  }
  int loadsOf(ads::Format f, const std::string& network = "primary") {
    int n = 0;
    for (auto& r : net().loadLog())
      if (r.format == f && r.network == network) ++n;
    return n;
  }
  /// Frames until `pred` holds, at most `seconds` of real time.
  template <class Pred>
  bool advanceUntil(Pred pred, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02) + 1; ++i) {
      if (pred()) return true;
      frames(1);
    }
    return pred();
  }
  std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
};

}  // namespace cb::test
