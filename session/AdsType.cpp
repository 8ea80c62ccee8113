/*
 * Turns an ad command into the spelling of its enumerator. The switch has no default, so a number
 * cast to the type that matches no case reaches the last line.
 */
#include "session/AdsType.h"

namespace cb {

std::string adsTypeName(AdsType t) {
  switch (t) {
    case AdsType::intertitial: return "intertitial";
    case AdsType::showMTopBanner: return "showMTopBanner";
    case AdsType::showRTopBanner: return "showRTopBanner";
    case AdsType::showBigBanner: return "showBigBanner";
    case AdsType::hideMTopBanner: return "hideMTopBanner";
    case AdsType::hideRTopBanner: return "hideRTopBanner";
    case AdsType::hideBigBanner: return "hideBigBanner";
    case AdsType::reward: return "reward";
  }
  return std::to_string(static_cast<int32_t>(t));
}

}  // namespace cb
