#pragma once
// The second ad network's wrapper: an interstitial and a rewarded placement,
// each with a loaded flag. Both placements load once the network is
// initialised and again after every show. When the rewarded placement has
// been watched to its end and closed, the wrapper sends "GiveReward" to the
// components of its own object.
#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace cb {
template <class T>
class TypeBuilder;
}

namespace cb::ads {

class InterstitialAd;
class RewardedAd;

class PartnerAds : public Component {
 public:
  std::string gameId = "4410927";                      ///< the game's id at the second network
  std::string interstitialPlacement = "Interstitial_Bus";
  std::string rewardedPlacement = "Rewarded_Bus";
  bool testMode = true;                                ///< serve the network's test creatives

  bool isInterstitialLoaded = false;  ///< the interstitial placement can show now
  bool isRewardedLoaded = false;      ///< the rewarded placement can show now

  void Initialize();
  void LoadInterstitial();
  void ShowInterstitial();
  void LoadRewarded();
  void ShowRewarded();
  bool initialized() const { return initialized_; }

  void OnDestroy() override;
  static void describe(TypeBuilder<PartnerAds>& d);

 private:
  std::string unitOf(const std::string& placement) const;
  void subscribeInterstitial();
  void subscribeRewarded();

  bool initializing_ = false;
  bool initialized_ = false;
  bool rewardedCompleted_ = false;
  std::shared_ptr<InterstitialAd> interstitial_;
  std::shared_ptr<RewardedAd> rewarded_;
};

}  // namespace cb::ads
