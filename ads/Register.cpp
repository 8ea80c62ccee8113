#include "ads/Register.h"

#include "ads/GoogleAdMobController.h"
#include "ads/TopRightBannerBg.h"
#include "platform/core/Describe.h"

namespace cb {

void registerAdsTypes(TypeRegistry& r) {
  r.add<GoogleAdMobController>("GoogleAdMobController");
  r.add<TopRightBannerBg>("TopRightBannerBg");
}

}  // namespace cb
