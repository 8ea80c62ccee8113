#pragma once
// The eight ad commands: what the level scenes and the menu ask of the ad
// controller (GoogleAdMobController::ShowAds, AdsPort::ShowAds). Declared here,
// below both, once.
#include <cstdint>
#include <string>

namespace cb {

enum class AdsType : int32_t {
  intertitial = 0,
  showMTopBanner = 1,
  showRTopBanner = 2,
  showBigBanner = 3,
  hideMTopBanner = 4,
  hideRTopBanner = 5,
  hideBigBanner = 6,
  reward = 7,
};

/// The value's name ("intertitial", ...), or its decimal value when it names
/// no command.
std::string adsTypeName(AdsType t);

}  // namespace cb
