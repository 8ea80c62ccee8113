/*
 * Keeps an interstitial and a rewarded ad loaded for one component and turns the SDK's events into
 * flags that the show methods test. The first load request starts the network, and its completion
 * loads both ads; a close or a failed show loads the next one. Events do not touch the component
 * where they arrive: they are posted to the main thread, where the Ref is resolved first. The
 * private flags therefore need no lock.
 */
#include "platform/ads_sdk/PartnerAds.h"

#include <spdlog/spdlog.h>

#include "platform/ads_sdk/AdFormats.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/core/Describe.h"

namespace cb::ads {
namespace {
// Runs `fn` on the main thread next frame if the wrapper still exists.
std::function<void()> onMain(Ref<PartnerAds> self, std::function<void(PartnerAds&)> fn) {
  // The Ref is resolved inside the posted function, not here, because the component may go away
  // between the event and the next frame.
  return [self, fn] {
    MobileAds::RunOnMainThread([self, fn] {
      if (PartnerAds* p = self.get()) fn(*p);
    });
  };
}
}  // namespace

std::string PartnerAds::unitOf(const std::string& placement) const {
  // With the default fields the rewarded unit is "partner-test:4410927/Rewarded_Bus".
  return (testMode ? "partner-test:" : "partner:") + gameId + "/" + placement;
}

void PartnerAds::Initialize() {
  // initializing_ stays set after success, so repeated calls start the network once per component.
  if (initializing_ || initialized_) return;
  initializing_ = true;
  MobileAds::network().initialize("partner", onMain(this, [](PartnerAds& p) {
    // Must be set before the two loads: with it still false they would go back to Initialize,
    // which returns at once, and nothing would load.
    p.initialized_ = true;
    p.LoadInterstitial();
    p.LoadRewarded();
  }));
}

void PartnerAds::subscribeInterstitial() {
  AdEvents e;
  Ref<PartnerAds> self(this);
  e.loaded = onMain(self, [](PartnerAds& p) { p.isInterstitialLoaded = true; });
  // A failed load clears the flag and does not retry; the next attempt comes from a caller.
  e.failedToLoad = [self](const AdError&) {
    MobileAds::RunOnMainThread([self] {
      if (PartnerAds* p = self.get()) p->isInterstitialLoaded = false;
    });
  };
  e.closed = onMain(self, [](PartnerAds& p) { p.LoadInterstitial(); });
  e.failedToShow = [self](const AdError&) {
    MobileAds::RunOnMainThread([self] {
      if (PartnerAds* p = self.get()) p->LoadInterstitial();
    });
  };
  interstitial_->subscribe(std::move(e));
}

void PartnerAds::subscribeRewarded() {
  AdEvents e;
  Ref<PartnerAds> self(this);
  e.loaded = onMain(self, [](PartnerAds& p) { p.isRewardedLoaded = true; });
  e.failedToLoad = [self](const AdError&) {
    MobileAds::RunOnMainThread([self] {
      if (PartnerAds* p = self.get()) p->isRewardedLoaded = false;
    });
  };
  // The reward is just noted here and paid out in the closed handler, so the game gets it after
  // the ad has left the screen.
  e.earnedReward = [self](const Reward&) {
    MobileAds::RunOnMainThread([self] {
      if (PartnerAds* p = self.get()) p->rewardedCompleted_ = true;
    });
  };
  e.closed = onMain(self, [](PartnerAds& p) {
    // Read and cleared in one step, so one watched ad cannot pay twice.
    const bool completed = std::exchange(p.rewardedCompleted_, false);
    p.LoadRewarded();
    if (completed) p.gameObject().SendMessage("GiveReward", {}, false);
  });
  e.failedToShow = [self](const AdError&) {
    MobileAds::RunOnMainThread([self] {
      if (PartnerAds* p = self.get()) p->LoadRewarded();
    });
  };
  rewarded_->subscribe(std::move(e));
}

void PartnerAds::LoadInterstitial() {
  if (!initialized_) {  // both placements load once the network is up
    Initialize();
    return;
  }
  isInterstitialLoaded = false;
  // The ad object is created and subscribed once, then reused for later loads. Changes to gameId,
  // testMode or the placement after that have no effect on its unit.
  if (!interstitial_) {
    interstitial_ = std::make_shared<InterstitialAd>(unitOf(interstitialPlacement), "partner");
    subscribeInterstitial();
  }
  interstitial_->LoadAd({});
}

void PartnerAds::LoadRewarded() {
  if (!initialized_) {
    Initialize();
    return;
  }
  isRewardedLoaded = false;
  if (!rewarded_) {
    rewarded_ = std::make_shared<RewardedAd>(unitOf(rewardedPlacement), "partner");
    subscribeRewarded();
  }
  rewarded_->LoadAd({});
}

void PartnerAds::ShowInterstitial() {
  if (!isInterstitialLoaded || !interstitial_) {
    spdlog::debug("partner ads: interstitial '{}' is not ready", interstitialPlacement);
    return;
  }
  // Lowered before showing, so a second call finds the ad not ready until another load has
  // succeeded.
  isInterstitialLoaded = false;
  interstitial_->Show();
}

void PartnerAds::ShowRewarded() {
  if (!isRewardedLoaded || !rewarded_) {
    spdlog::debug("partner ads: rewarded '{}' is not ready", rewardedPlacement);
    return;
  }
  isRewardedLoaded = false;
  // Drops a completion left from an earlier show, so that closing this ad early gives no reward.
  rewardedCompleted_ = false;
  rewarded_->Show();
}

void PartnerAds::OnDestroy() {
  interstitial_.reset();
  rewarded_.reset();
}

void PartnerAds::describe(TypeBuilder<PartnerAds>& d) {
  d.field("gameId", &PartnerAds::gameId, "the game's id at the second ad network");
  d.field("interstitialPlacement", &PartnerAds::interstitialPlacement, "placement name");
  d.field("rewardedPlacement", &PartnerAds::rewardedPlacement, "placement name");
  d.field("testMode", &PartnerAds::testMode, "serve test creatives");
  d.method("Initialize", &PartnerAds::Initialize);
  d.method("LoadInterstitial", &PartnerAds::LoadInterstitial);
  d.method("ShowInterstitial", &PartnerAds::ShowInterstitial);
  d.method("LoadRewarded", &PartnerAds::LoadRewarded);
  d.method("ShowRewarded", &PartnerAds::ShowRewarded);
}

}  // namespace cb::ads
