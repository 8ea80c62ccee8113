/*
 * Registers the two ad component types by name and connects the scenes' AdsPort to the ad
 * controller. The port keeps no controller of its own: each call looks up the current static
 * instance, so the port can be installed before a controller exists. Until there is one, the
 * queries answer false and the events are dropped.
 */
#include "ads/Register.h"

#include "ads/GoogleAdMobController.h"
#include "ads/TopRightBannerBg.h"
#include "platform/core/Describe.h"
#include "session/AdsPort.h"

#include "ads/GoogleAdMobController.h"
#include "ads/LocalClock.h"

namespace cb {
namespace {

/// The level scenes' ad port: the single ad controller, when there is one.
class ControllerAdsPort final : public AdsPort {
  using Ads = GoogleAdMobController;

 public:
  bool exists() const override { return static_cast<bool>(Ads::_instance); }
  void ShowAds(AdsType type) override {
    if (Ads* c = Ads::_instance.get()) c->ShowAds(type);
  }
  bool topRightBannerShown() const override {
    Ads* c = Ads::_instance.get();
    return c && c->topRightBannerShown();
  }
  bool IsInterAvailable() const override {
    Ads* c = Ads::_instance.get();
    return c && c->IsInterAvailable();
  }
  void CustomEvent(const std::string& event) override {
    if (Ads* c = Ads::_instance.get()) c->CustomEvent(event);
  }
  void LevelStart(int level) override {
    if (Ads* c = Ads::_instance.get()) c->LevelStart(level);
  }
  void LevelEnd(int level) override {
    if (Ads* c = Ads::_instance.get()) c->LevelEnd(level);
  }
  void LevelUp(int level) override {
    if (Ads* c = Ads::_instance.get()) c->LevelUp(level);
  }
};

}  // namespace

void registerAdsTypes(TypeRegistry& r) {
  r.add<GoogleAdMobController>("GoogleAdMobController");
  r.add<TopRightBannerBg>("TopRightBannerBg");
  // Static because install gets only its address, so the port has to outlive this call.
  static ControllerAdsPort port;
  AdsPort::install(&port);
}

void resetAdsState() {
  GoogleAdMobController::ResetStatics();
  LocalClock::resetForTests();
}

}  // namespace cb
