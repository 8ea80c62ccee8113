#pragma once
// The one component through which the game shows advertising and reports
// analytics. It lives on an object of the splash scene, survives every scene
// load, and serves the menu and all level scenes through `_instance`.
//
// Threads: the ad SDK calls back on its worker thread. Every handler here only
// posts its work to the SDK's main-thread executor (run at the next frame), so
// the held-ad fields, the hooks and the scene are touched on the main thread
// alone.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "session/AdsType.h"
#include "ads/LocalClock.h"
#include "ads/OnButtonClickDelegate.h"
#include "platform/ads_sdk/AdTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Text;
namespace ads {
class AppOpenAd;
class BannerView;
class InterstitialAd;
class RewardedAd;
class RewardedInterstitialAd;
class PartnerAds;
enum class AppState;
}  // namespace ads

class GoogleAdMobController : public Component {
 public:
  /// How long a loaded app-open ad may be shown.
  static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};
  /// After this local time the held app-open ad is no longer shown.
  LocalClock::time_point appOpenExpireTime{};
  std::shared_ptr<ads::AppOpenAd> appOpenAd;

  // The five banner slots; empty until first requested.
  std::shared_ptr<ads::BannerView> bannerViewTop;        ///< 320x50, top centre
  std::shared_ptr<ads::BannerView> bannerViewTopRight;   ///< 320x50, top right
  std::shared_ptr<ads::BannerView> bannerViewBottom;     ///< 320x50, bottom centre
  std::shared_ptr<ads::BannerView> bigbannerViewTop;     ///< 300x250, top left
  std::shared_ptr<ads::BannerView> bigbannerViewBottom;  ///< 300x250, bottom left
  /// Shown behind the top-right banner; part of this object's hierarchy.
  Ref<GameObject> bannerViewTopRightBg;

  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;
  /// From telling an app-open ad to show until it is dismissed or fails.
  bool isShowingAppOpenAd = false;

  // Hooks bound in the scene, fired from the ad events.
  Event OnAdLoadedEvent;
  Event OnAdFailedToLoadEvent;
  Event OnAdOpeningEvent;
  Event OnAdFailedToShowEvent;
  Event OnUserEarnedRewardEvent;  ///< must lead to GiveReward for primary rewards to pay
  Event OnAdClosedEvent;
  Event OnAdClosedEventInter;
  Event OnAdLoadedInterEvent;

  std::string intertitial_Id = "cbad-pub-4817305592016633/7264019385";
  std::string rewarded_Id = "cbad-pub-4817305592016633/3350917742";
  std::string banner_Id = "cbad-pub-4817305592016633/9017462251";  ///< all five banners
  /// Every request uses the network's test unit, and analytics stays silent.
  bool isTesting = false;
  std::string openAd_Id = "cbad-pub-4817305592016633/5582036417";
  /// This device always gets test ads (32 upper-case hexadecimal digits).
  std::string testDeviceId = "6E1D9F4B2A7C8035D4E6F1A2B3C4D5E6";

  /// The second network's wrapper on this object, found before the first frame.
  Ref<ads::PartnerAds> partnerAds;
  /// The wait-on-ad overlay and its text; part of this object's hierarchy.
  Ref<GameObject> LoadingPopUp;
  Ref<Text> waitText;

  static Ref<GoogleAdMobController> _instance;
  /// Analytics reported ready; written once by the dependency check's thread.
  static std::atomic<bool> isFirebase;
  /// Subscribers receive the coins of a finished rewarded ad.
  static OnButtonClickDelegate AddReward;
  /// OnFirstInterAdShow has fired this run.
  static bool isFirst;
  /// Coins one rewarded ad pays.
  static constexpr int kRewardCoins = 300;
  /// The one targeting keyword every request carries.
  static constexpr const char* kKeyword = "city-bus-game";

  // Lifecycle.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// The entry point of every other part of the game.
  void ShowAds(AdsType type);

  // Banners.
  void RequestBannerAdTop();
  void RequestBannerAdTopRight();
  void RequestBannerAdBottom();
  void RequestBigBannerAdBottom();
  void RequestBigBannerAdTop();
  void ShowBannerAdTop();
  void ShowBannerAdTopRight();
  void ShowBannerAdBottom();
  void ShowBigBannerAdBottom();
  void ShowBigBannerAdTop();
  void HideBannerAdTop();
  void HideBannerAdTopRight();
  void HideBannerAdBottom();
  void HideBigBannerAdBottom();
  void HideBigBannerAdTop();
  /// The top-right banner was last shown (or requested), not hidden.
  bool topRightBannerShown() const { return topRightShown_; }
  /// Whether the top banner requested when the SDK is ready stays on screen.
  /// It belongs to the menu (and the event route, entered with it showing);
  /// a run that starts straight in a level turns it off, as the menu's play
  /// button hides it on the way there. A later showMTopBanner shows it.
  bool topBannerAtLaunch = true;

  // Interstitial.
  void RequestAndLoadInterstitialAd();
  void RequestIntertitial();
  void ShowInterstitialAd();
  void DestroyInterstitialAd();
  void OnFirstInterAdShow();
  bool IsInterAvailable() const;
  bool IsAdsAvalable() const;
  /// Asks the second network to show its interstitial placement.
  void ShowPartnerInterstitial();

  // Rewarded.
  void RequestAndLoadRewardedAd();
  void ShowRewardedAd();
  void GiveReward();
  void RequestAndLoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();

  // App-open ad.
  void RequestAndLoadAppOpenAd();
  void ShowAppOpenAd();
  bool IsAppOpenAdAvailable() const;
  /// Worker thread: logs, then shows the app-open ad on return to the foreground.
  void OnAppStateChanged(ads::AppState state);
  static void appStateChanged(Ref<GoogleAdMobController> self, ads::AppState state);

  void OpenAdInspector();

  // Analytics (dropped while isTesting is set or before analytics is ready).
  void CustomEvent(const std::string& event_);
  void LevelEvent(const std::string& event_, int value);
  void LevelStart(int levelNo);
  void LevelEnd(int levelNo);
  void LevelUp(int levelNo);
  /// Starts the analytics dependency check (launch sequence, step 7); the
  /// launch sequence does not start it again once it has run.
  void BeginAnalytics();

  /// A fresh app run (tests): clears every static field.
  static void ResetStatics();

  static void describe(TypeBuilder<GoogleAdMobController>& d);

 private:
  Routine LaunchSequence();
  Routine ShowWaitOnAd();
  void OnInitializationComplete();
  void OnAppOpenAdLoad(std::shared_ptr<ads::AppOpenAd> ad, std::optional<ads::AdError> error);
  void OnAppOpenAdGone();
  void ShowAdsByValue(int type) { ShowAds(static_cast<AdsType>(type)); }
  ads::AdRequest CreateAdRequest() const;
  std::string unitFor(const std::string& setting, const char* testUnit) const;
  std::shared_ptr<ads::BannerView> RequestBanner(std::shared_ptr<ads::BannerView>& slot,
                                                 ads::AdSize size, ads::AdPosition position);
  void ShowBanner(std::shared_ptr<ads::BannerView>& slot, void (GoogleAdMobController::*request)());
  void HideBanner(std::shared_ptr<ads::BannerView>& slot);
  /// Runs `fn` on this controller on the main thread at the next frame.
  std::function<void()> later(std::function<void(GoogleAdMobController&)> fn);
  std::function<void(const ads::AdError&)> laterWithError(
      std::function<void(GoogleAdMobController&)> fn);

  bool duplicate_ = false;
  bool analyticsBegun_ = false;  // the dependency check was started
  bool topRightShown_ = false;   // the top-right banner is wanted on screen
  int appStateToken_ = 0;
};

}  // namespace cb
