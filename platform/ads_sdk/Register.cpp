/*
 * Makes the ad components known to the type registry by name, and resets the ad code by shutting
 * down its network.
 */
#include "platform/ads_sdk/Register.h"

#include "platform/ads_sdk/AdsOverlay.h"
#include "platform/ads_sdk/PartnerAds.h"
#include "platform/core/Describe.h"

#include "platform/ads_sdk/MobileAds.h"

namespace cb {

void registerAdsSdkTypes(TypeRegistry& r) {
  r.add<ads::PartnerAds>("PartnerAds");
  r.add<ads::AdsOverlay>("AdsOverlay");
}

void resetAdsSdkState() { ads::MobileAds::shutdown(); }

}  // namespace cb
