// Connects the level scenes' ad and analytics port to the single ad
// controller. The session library sits below the ads library, so the
// connection is made here, where both are linked.
#include "ads/AdsType.h"
#include "ads/GoogleAdMobController.h"
#include "app/lib/LevelPortsAds.h"
#include "session/LevelPorts.h"

namespace cb {

void installLevelPorts() {
  using Ads = GoogleAdMobController;
  AdsPort& a = LevelPorts::get().ads;
  a.exists = [] { return static_cast<bool>(Ads::_instance); };
  a.ShowAds = [](int t) {
    if (Ads* c = Ads::_instance.get()) c->ShowAds(static_cast<AdsType>(t));
  };
  a.IsInterAvailable = [] {
    Ads* c = Ads::_instance.get();
    return c && c->IsInterAvailable();
  };
  a.CustomEvent = [](const std::string& e) {
    if (Ads* c = Ads::_instance.get()) c->CustomEvent(e);
  };
  a.LevelStart = [](int n) {
    if (Ads* c = Ads::_instance.get()) c->LevelStart(n);
  };
  a.LevelEnd = [](int n) {
    if (Ads* c = Ads::_instance.get()) c->LevelEnd(n);
  };
  a.LevelUp = [](int n) {
    if (Ads* c = Ads::_instance.get()) c->LevelUp(n);
  };
}

}  // namespace cb
