#include "ads/Register.h"

#include "ads/GoogleAdMobController.h"
#include "ads/TopRightBannerBg.h"
#include "platform/core/Describe.h"

#include "ads/GoogleAdMobController.h"
#include "ads/LocalClock.h"

namespace cb {

void registerAdsTypes(TypeRegistry& r) {
  r.add<GoogleAdMobController>("GoogleAdMobController");
  r.add<TopRightBannerBg>("TopRightBannerBg");
}

void resetAdsState() {
  GoogleAdMobController::ResetStatics();
  LocalClock::resetForTests();
}

}  // namespace cb
