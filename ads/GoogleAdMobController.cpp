/*
 * Requests, holds and shows the ad formats for the one controller that survives scene loads. Start
 * runs a launch sequence that initializes the SDK, whose completion leads to the first banner,
 * interstitial, rewarded and app-open requests. Game code comes in through ShowAds or through the
 * names registered in describe; a show call that finds its slot empty usually turns into a
 * request. SDK events come back through later and laterWithError, which move them to the main
 * thread and fire the scene's hooks. App-open ads have no ShowAds case: a return to the foreground
 * triggers them.
 */
#include "ads/GoogleAdMobController.h"

#include <spdlog/spdlog.h>

#include "platform/ads_sdk/AdFormats.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/ads_sdk/PartnerAds.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

Ref<GoogleAdMobController> GoogleAdMobController::_instance;
std::atomic<bool> GoogleAdMobController::isFirebase{false};
OnButtonClickDelegate GoogleAdMobController::AddReward;
bool GoogleAdMobController::isFirst = false;

// Statics outlive the component, so without this a second run in the same process would start with
// the old instance, the old subscribers and the first interstitial already marked as used.
void GoogleAdMobController::ResetStatics() {
  _instance.reset();
  isFirebase = false;
  AddReward.Clear();
  isFirst = false;
}

// Single instance ------------------------------------------------------------
void GoogleAdMobController::Awake() {
  // The first controller to wake takes the slot and is kept across scene loads; one that wakes
  // later falls through to the duplicate path.
  if (!_instance) {
    _instance = this;
    gameObject().DontDestroyOnLoad();
    return;
  }
  if (_instance.get() == this) return;
  // A copy placed again in a re-entered scene: it goes at once, so nothing of
  // it runs. Deactivating now and destroying at the end of the frame is the
  // safe form of "at once" while the engine is still waking this object.
  duplicate_ = true;
  gameObject().SetActive(false);
  Destroy(&gameObject());
}

void GoogleAdMobController::Start() {
  // Covers a Start that still reaches a copy marked for destruction: a second launch sequence
  // would initialize the SDK and subscribe to app states again.
  if (duplicate_) return;
  StartCoroutine(LaunchSequence());
}

void GoogleAdMobController::OnDestroy() {
  // Token 0 stands for no subscription, which is also the state of a duplicate, since it never
  // runs the launch sequence.
  if (appStateToken_) ads::AppStateNotifier::Unsubscribe(appStateToken_);
  appStateToken_ = 0;
  // A duplicate being destroyed must leave the live controller registered, hence the comparison.
  if (_instance.get() == this) _instance.reset();
}

// The request configuration is set before Initialize because the first ad requests follow from its
// completion. Nothing below waits for that completion: the app-state subscription, the second
// network and the analytics check go ahead whether or not the SDK has answered.
Routine GoogleAdMobController::LaunchSequence() {
  ads::MobileAds::SetPauseAppWhileFullScreen(true);
  ads::RequestConfiguration config;
  config.tagForChildDirectedTreatment = -1;
  config.testDeviceIds = {"SIMULATOR", testDeviceId};
  ads::MobileAds::SetRequestConfiguration(config);
  ads::MobileAds::Initialize([self = Ref<GoogleAdMobController>(this)] {
    // Worker thread: only the log line here; the requests go to the main thread.
    spdlog::info("Initialization complete.");
    // The reference is resolved on the main thread, so a controller destroyed before this runs
    // requests nothing.
    ads::MobileAds::RunOnMainThread([self] {
      if (GoogleAdMobController* c = self.get()) c->OnInitializationComplete();
    });
  });
  appStateToken_ = ads::AppStateNotifier::Subscribe(
      [self = Ref<GoogleAdMobController>(this)](ads::AppState s) { appStateChanged(self, s); });
  partnerAds = gameObject().GetComponent<ads::PartnerAds>();
  if (partnerAds) partnerAds->Initialize();
  co_await Wait(2.f);
  // BeginAnalytics is public and sets this flag, so a call made during the two-second wait is not
  // repeated here.
  if (!analyticsBegun_) BeginAnalytics();
}

// The top banner is requested even when it is unwanted at launch, so its slot is filled and a
// later showMTopBanner only has to call Show.
void GoogleAdMobController::OnInitializationComplete() {
  RequestBannerAdTop();
  if (!topBannerAtLaunch) HideBannerAdTop();  // hidden before it loads: it never shows
  RequestAndLoadInterstitialAd();
  RequestAndLoadRewardedAd();
  RequestAndLoadAppOpenAd();
}

// Wraps fn in a callback that the SDK can run on its own thread. The outer lambda only posts; the
// inner one resolves the reference on the main thread and skips fn if the controller is gone by
// then. Both hold their own copy of fn, so the result can be stored in an AdEvents long after this
// call has returned.
std::function<void()> GoogleAdMobController::later(std::function<void(GoogleAdMobController&)> fn) {
  return [self = Ref<GoogleAdMobController>(this), fn] {
    ads::MobileAds::RunOnMainThread([self, fn] {
      if (GoogleAdMobController* c = self.get()) fn(*c);
    });
  };
}

// The same path for events that carry an error. The error is discarded, so a hook learns that
// something failed but not why.
std::function<void(const ads::AdError&)> GoogleAdMobController::laterWithError(
    std::function<void(GoogleAdMobController&)> fn) {
  auto run = later(std::move(fn));
  return [run](const ads::AdError&) { run(); };
}

ads::AdRequest GoogleAdMobController::CreateAdRequest() const { return {{kKeyword}}; }

// isTesting is read at each request, so changing it affects the next request and not an ad that is
// already loading or held.
std::string GoogleAdMobController::unitFor(const std::string& setting, const char* testUnit) const {
  return isTesting ? std::string(testUnit) : setting;
}

// Dispatch ---------------------------------------------------------------------
void GoogleAdMobController::ShowAds(AdsType type) {
  spdlog::info("Ads Type::  ..... {}", adsTypeName(type));
  // There is no default: ShowAdsByValue casts a plain integer to AdsType, and a value that matches
  // none of these cases does nothing beyond the log line. The small bottom banner and the big top
  // banner have no case and are reached through their own methods.
  switch (type) {
    case AdsType::intertitial: ShowInterstitialAd(); break;
    case AdsType::showMTopBanner: ShowBannerAdTop(); break;
    case AdsType::showRTopBanner: ShowBannerAdTopRight(); break;
    case AdsType::showBigBanner: ShowBigBannerAdBottom(); break;
    case AdsType::hideMTopBanner: HideBannerAdTop(); break;
    case AdsType::hideRTopBanner: HideBannerAdTopRight(); break;
    case AdsType::hideBigBanner: HideBigBannerAdBottom(); break;
    case AdsType::reward: ShowRewardedAd(); break;
  }
}

// Banners ----------------------------------------------------------------------
std::shared_ptr<ads::BannerView> GoogleAdMobController::RequestBanner(
    std::shared_ptr<ads::BannerView>& slot, ads::AdSize size, ads::AdPosition position) {
  // The old view is destroyed explicitly instead of being left to its last shared_ptr, because the
  // pointer is also returned to the caller and a copy could keep the view alive.
  if (slot) slot->Destroy();
  slot = std::make_shared<ads::BannerView>(unitFor(banner_Id, ads::test_units::kBanner), size,
                                           position);
  ads::AdEvents e;
  e.loaded = later([](GoogleAdMobController& c) { c.OnAdLoadedEvent.Invoke(); });
  e.failedToLoad = laterWithError([](GoogleAdMobController& c) { c.OnAdFailedToLoadEvent.Invoke(); });
  e.opening = later([](GoogleAdMobController& c) { c.OnAdOpeningEvent.Invoke(); });
  // Handlers go in before LoadAd, so an early result cannot arrive with nobody listening.
  slot->subscribe(std::move(e));
  slot->LoadAd(CreateAdRequest());
  return slot;
}

void GoogleAdMobController::RequestBannerAdTop() {
  RequestBanner(bannerViewTop, ads::kBannerSize, ads::AdPosition::Top);
}
// Unlike the other banner requests, this one also updates the wanted flag and the backdrop. The
// backdrop appears at once, before the ad has loaded.
void GoogleAdMobController::RequestBannerAdTopRight() {
  RequestBanner(bannerViewTopRight, ads::kBannerSize, ads::AdPosition::TopRight);
  topRightShown_ = true;  // a requested banner shows once it has loaded
  if (bannerViewTopRightBg) bannerViewTopRightBg->SetActive(true);
}
void GoogleAdMobController::RequestBannerAdBottom() {
  RequestBanner(bannerViewBottom, ads::kBannerSize, ads::AdPosition::Bottom);
}
void GoogleAdMobController::RequestBigBannerAdBottom() {
  RequestBanner(bigbannerViewBottom, ads::kMediumRectangleSize, ads::AdPosition::BottomLeft);
}
void GoogleAdMobController::RequestBigBannerAdTop() {
  RequestBanner(bigbannerViewTop, ads::kMediumRectangleSize, ads::AdPosition::TopLeft);
}

// Shows the held view or, for an empty slot, calls the member function passed in to request one.
// The request and the slot must belong together, or the banner would land in another slot.
void GoogleAdMobController::ShowBanner(std::shared_ptr<ads::BannerView>& slot,
                                       void (GoogleAdMobController::*request)()) {
  if (slot)
    slot->Show();
  else
    (this->*request)();
}

// Hiding an empty slot leaves no trace: a banner requested afterwards still shows once it has
// loaded.
void GoogleAdMobController::HideBanner(std::shared_ptr<ads::BannerView>& slot) {
  if (slot) slot->Hide();
}

void GoogleAdMobController::ShowBannerAdTop() {
  ShowBanner(bannerViewTop, &GoogleAdMobController::RequestBannerAdTop);
}
// Does by hand what ShowBanner does for the other slots, because the backdrop and the flag behind
// topRightBannerShown have to change along with the view. For an empty slot the request sets the
// flag.
void GoogleAdMobController::ShowBannerAdTopRight() {
  if (bannerViewTopRightBg) bannerViewTopRightBg->SetActive(true);
  if (bannerViewTopRight) {
    spdlog::info("Show Top Right");
    topRightShown_ = true;
    bannerViewTopRight->Show();
  } else {
    RequestBannerAdTopRight();
  }
}
void GoogleAdMobController::ShowBannerAdBottom() {
  ShowBanner(bannerViewBottom, &GoogleAdMobController::RequestBannerAdBottom);
}
void GoogleAdMobController::ShowBigBannerAdBottom() {
  ShowBanner(bigbannerViewBottom, &GoogleAdMobController::RequestBigBannerAdBottom);
}
void GoogleAdMobController::ShowBigBannerAdTop() {
  ShowBanner(bigbannerViewTop, &GoogleAdMobController::RequestBigBannerAdTop);
}

void GoogleAdMobController::HideBannerAdTop() { HideBanner(bannerViewTop); }
// The backdrop and the flag are cleared even when the slot is empty, so topRightBannerShown is
// false after a hide in either case.
void GoogleAdMobController::HideBannerAdTopRight() {
  if (bannerViewTopRightBg) bannerViewTopRightBg->SetActive(false);
  spdlog::info("hide Top Right");
  topRightShown_ = false;
  HideBanner(bannerViewTopRight);
}
void GoogleAdMobController::HideBannerAdBottom() { HideBanner(bannerViewBottom); }
void GoogleAdMobController::HideBigBannerAdBottom() { HideBanner(bigbannerViewBottom); }
void GoogleAdMobController::HideBigBannerAdTop() { HideBanner(bigbannerViewTop); }

// Interstitial -------------------------------------------------------------------
void GoogleAdMobController::RequestAndLoadInterstitialAd() {
  // Starts over with a new ad object, so the old one is destroyed first. Loaded and closed fire
  // interstitial-only hooks, which lets the scene tell them from banner and rewarded events; load
  // failure and opening share the common hooks.
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd = std::make_shared<ads::InterstitialAd>(
      unitFor(intertitial_Id, ads::test_units::kInterstitial));
  ads::AdEvents e;
  e.loaded = later([](GoogleAdMobController& c) { c.OnAdLoadedInterEvent.Invoke(); });
  e.failedToLoad = laterWithError([](GoogleAdMobController& c) { c.OnAdFailedToLoadEvent.Invoke(); });
  e.opening = later([](GoogleAdMobController& c) { c.OnAdOpeningEvent.Invoke(); });
  e.closed = later([](GoogleAdMobController& c) { c.OnAdClosedEventInter.Invoke(); });
  interstitialAd->subscribe(std::move(e));
  interstitialAd->LoadAd(CreateAdRequest());
}

// Loads again into the existing object without subscribing a second time, which would need a new
// AdEvents. After DestroyInterstitialAd the slot is empty and this does nothing until
// RequestAndLoadInterstitialAd fills it.
void GoogleAdMobController::RequestIntertitial() {
  if (interstitialAd) interstitialAd->LoadAd(CreateAdRequest());
}

// A loaded ad goes through the countdown overlay. Otherwise the second network shows its
// interstitial if one is loaded, or starts loading one for a later call, and in both cases the
// controller's own ad is asked to load again. A call can therefore end with no ad on screen.
void GoogleAdMobController::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd->IsLoaded()) {
    StartCoroutine(ShowWaitOnAd());
    return;
  }
  if (ads::PartnerAds* p = partnerAds.get()) {
    if (p->isInterstitialLoaded)
      p->ShowInterstitial();
    else
      p->LoadInterstitial();
  }
  RequestIntertitial();
}

Routine GoogleAdMobController::ShowWaitOnAd() {
  // Real time: the overlay counts down while the game is frozen too.
  spdlog::info("ShowWaitOnAd");
  if (LoadingPopUp) LoadingPopUp->SetActive(true);
  // The text counts 3, 2, 1 in half-second steps, not seconds: the ad is told to show after 1.5 s
  // and the overlay goes 0.2 s later, about 1.7 s after the start.
  if (waitText) waitText->text = "Loading Ad... (3)";
  co_await WaitRealtime(0.5f);
  if (waitText) waitText->text = "Loading Ad... (2)";
  co_await WaitRealtime(0.5f);
  if (waitText) waitText->text = "Loading Ad... (1)";
  co_await WaitRealtime(0.5f);
  // Tested again because DestroyInterstitialAd may have emptied the slot during the countdown. The
  // overlay is taken down below in either case.
  if (interstitialAd) interstitialAd->Show();
  co_await WaitRealtime(0.2f);
  if (LoadingPopUp) LoadingPopUp->SetActive(false);
}

// isFirst means that the first interstitial was already asked for. It is set before the attempt,
// so a call that finds no loaded ad still counts, and being static it holds across scenes.
void GoogleAdMobController::OnFirstInterAdShow() {
  if (isFirst) return;
  isFirst = true;
  ShowInterstitialAd();
}

void GoogleAdMobController::DestroyInterstitialAd() {
  spdlog::info("Destroy Intertitial....");
  if (interstitialAd) {
    interstitialAd->Destroy();
    interstitialAd.reset();
  }
}

bool GoogleAdMobController::IsInterAvailable() const {
  return interstitialAd && interstitialAd->IsLoaded();
}

// True when either network has an interstitial loaded, matching the two sources that
// ShowInterstitialAd tries in turn.
bool GoogleAdMobController::IsAdsAvalable() const {
  if (IsInterAvailable()) return true;
  const ads::PartnerAds* p = partnerAds.get();
  return p && p->isInterstitialLoaded;
}

void GoogleAdMobController::ShowPartnerInterstitial() {
  if (ads::PartnerAds* p = partnerAds.get()) p->ShowInterstitial();
}

// Rewarded ---------------------------------------------------------------------------
void GoogleAdMobController::RequestAndLoadRewardedAd() {
  // The previous ad is dropped, not destroyed: its late events still fire hooks.
  rewardedAd = std::make_shared<ads::RewardedAd>(unitFor(rewarded_Id, ads::test_units::kRewarded));
  ads::AdEvents e;
  e.loaded = later([](GoogleAdMobController& c) { c.OnAdLoadedEvent.Invoke(); });
  e.failedToLoad = laterWithError([](GoogleAdMobController& c) { c.OnAdFailedToLoadEvent.Invoke(); });
  e.opening = later([](GoogleAdMobController& c) { c.OnAdOpeningEvent.Invoke(); });
  e.closed = later([](GoogleAdMobController& c) { c.OnAdClosedEvent.Invoke(); });
  e.failedToShow = laterWithError([](GoogleAdMobController& c) { c.OnAdFailedToShowEvent.Invoke(); });
  // The reward reported by the SDK is ignored: the hook carries no value, and GiveReward pays the
  // fixed kRewardCoins.
  auto earned = later([](GoogleAdMobController& c) { c.OnUserEarnedRewardEvent.Invoke(); });
  e.earnedReward = [earned](const ads::Reward&) { earned(); };
  rewardedAd->subscribe(std::move(e));
  rewardedAd->LoadAd(CreateAdRequest());
}

// A held ad is told to show at once. The second network comes in only for an empty slot: if its ad
// is loaded, that one is shown while the controller requests its own; if not, both start loading
// and nothing is shown by this call.
void GoogleAdMobController::ShowRewardedAd() {
  if (rewardedAd) {
    rewardedAd->Show();  // loaded or not: a failure to show is an event
    return;
  }
  ads::PartnerAds* p = partnerAds.get();
  if (p && p->isRewardedLoaded) {
    p->ShowRewarded();
    RequestAndLoadRewardedAd();
  } else {
    RequestAndLoadRewardedAd();
    if (p) p->LoadRewarded();
  }
}

void GoogleAdMobController::GiveReward() {
  spdlog::info("Give Reward...");
  // The coins go out half a second later. AddReward is static and the lambda captures nothing, so
  // the call uses no controller state; each live subscriber receives 300.
  InvokeCall([] { AddReward.Invoke(kRewardCoins); }, 0.5f, "GiveReward");
}

void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
  // Always the published test unit of the format, whatever isTesting says.
  ads::RewardedInterstitialAd::Load(
      ads::test_units::kRewardedInterstitial, CreateAdRequest(),
      [self = Ref<GoogleAdMobController>(this)](std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                                std::optional<ads::AdError> error) {
        // A failed load ends here without firing a hook, and an ad that is already held stays in
        // place.
        if (error || !ad) return;
        ads::MobileAds::RunOnMainThread([self, ad] {
          GoogleAdMobController* c = self.get();
          if (!c) return;
          c->rewardedInterstitialAd = ad;
          ads::AdEvents e;
          // Compares the ad this callback was made for with the one now held, so a late close of
          // an older ad does not drop a newer one loaded since.
          auto forget = c->later([ad](GoogleAdMobController& me) {
            if (me.rewardedInterstitialAd == ad) me.rewardedInterstitialAd.reset();
          });
          e.closed = forget;
          e.failedToShow = [forget](const ads::AdError&) { forget(); };
          ad->subscribe(std::move(e));
        });
      });
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
  if (rewardedInterstitialAd) rewardedInterstitialAd->Show([](const ads::Reward&) {});
}

// App-open ad ---------------------------------------------------------------------
void GoogleAdMobController::RequestAndLoadAppOpenAd() {
  ads::AppOpenAd::Load(
      unitFor(openAd_Id, ads::test_units::kAppOpen), ads::ScreenOrientation::LandscapeLeft,
      CreateAdRequest(),
      [self = Ref<GoogleAdMobController>(this)](std::shared_ptr<ads::AppOpenAd> ad,
                                                std::optional<ads::AdError> error) {
        // Posted by hand instead of through later, whose callbacks take no arguments:
        // OnAppOpenAdLoad needs both the ad and the error.
        ads::MobileAds::RunOnMainThread([self, ad, error] {
          if (GoogleAdMobController* c = self.get()) c->OnAppOpenAdLoad(ad, error);
        });
      });
}

// On failure the ad already held and its expiry stay as they were. On success the four hours count
// from arrival, not from the request: an ad that arrives at 10:00 can be shown until just before
// 14:00.
void GoogleAdMobController::OnAppOpenAdLoad(std::shared_ptr<ads::AppOpenAd> ad,
                                            std::optional<ads::AdError> error) {
  if (error || !ad) return;
  appOpenAd = std::move(ad);
  appOpenExpireTime = LocalClock::now() + APPOPEN_TIMEOUT;
}

// Also false while an app-open ad is showing, so a return to the foreground during one does not
// show it a second time.
bool GoogleAdMobController::IsAppOpenAdAvailable() const {
  if (isShowingAppOpenAd || !appOpenAd) return false;
  return LocalClock::now() < appOpenExpireTime;
}

// Member form of the static handler below; the launch sequence subscribes the static one directly.
void GoogleAdMobController::OnAppStateChanged(ads::AppState state) {
  appStateChanged(Ref<GoogleAdMobController>(this), state);
}

void GoogleAdMobController::appStateChanged(Ref<GoogleAdMobController> self, ads::AppState state) {
  // Any thread: never touches the controller itself here.
  spdlog::info("App State is {}", ads::appStateName(state));
  // Both directions are logged, but only Foreground leads to a show, and ShowAppOpenAd still
  // decides whether an ad is available.
  ads::MobileAds::RunOnMainThread([self, state] {
    GoogleAdMobController* c = self.get();
    if (c && state == ads::AppState::Foreground) c->ShowAppOpenAd();
  });
}

void GoogleAdMobController::ShowAppOpenAd() {
  if (!IsAppOpenAdAvailable()) return;
  ads::AdEvents e;
  e.closed = later([](GoogleAdMobController& c) { c.OnAppOpenAdGone(); });
  e.failedToShow = laterWithError([](GoogleAdMobController& c) { c.OnAppOpenAdGone(); });
  appOpenAd->subscribe(std::move(e));
  // Set before Show, so that anything checking availability while the ad comes up already finds it
  // true.
  isShowingAppOpenAd = true;
  appOpenAd->Show();
}

// Dismissal and failure to show both end here. The flag has to be cleared, or IsAppOpenAdAvailable
// would refuse the next ad; the used ad is then destroyed and its replacement requested.
void GoogleAdMobController::OnAppOpenAdGone() {
  isShowingAppOpenAd = false;
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
  RequestAndLoadAppOpenAd();
}

void GoogleAdMobController::OpenAdInspector() {
  ads::MobileAds::OpenAdInspector([] {});  // closing it changes nothing here
}

// Reflection -------------------------------------------------------------------------
void GoogleAdMobController::describe(TypeBuilder<GoogleAdMobController>& d) {
  // Names are given as plain strings that the compiler does not compare with the members, so a
  // lookup by name depends on the exact spelling, intertitial_Id included. Renaming a member
  // leaves its string unchanged.
  d.field("bannerViewTopRightBg", &GoogleAdMobController::bannerViewTopRightBg,
          "backdrop behind the top-right banner (child of this object)");
  d.field("OnAdLoadedEvent", &GoogleAdMobController::OnAdLoadedEvent, "banner/rewarded loaded");
  d.field("OnAdFailedToLoadEvent", &GoogleAdMobController::OnAdFailedToLoadEvent, "any load failed");
  d.field("OnAdOpeningEvent", &GoogleAdMobController::OnAdOpeningEvent, "an ad opened");
  d.field("OnAdFailedToShowEvent", &GoogleAdMobController::OnAdFailedToShowEvent,
          "rewarded failed to show");
  d.field("OnUserEarnedRewardEvent", &GoogleAdMobController::OnUserEarnedRewardEvent,
          "rewarded watched to the end; bind GiveReward");
  d.field("OnAdClosedEvent", &GoogleAdMobController::OnAdClosedEvent, "rewarded closed");
  d.field("OnAdClosedEventInter", &GoogleAdMobController::OnAdClosedEventInter,
          "interstitial closed");
  d.field("OnAdLoadedInterEvent", &GoogleAdMobController::OnAdLoadedInterEvent,
          "interstitial loaded");
  d.field("intertitial_Id", &GoogleAdMobController::intertitial_Id, "interstitial ad unit");
  d.field("rewarded_Id", &GoogleAdMobController::rewarded_Id, "rewarded ad unit");
  d.field("banner_Id", &GoogleAdMobController::banner_Id, "ad unit of all five banners");
  d.field("isTesting", &GoogleAdMobController::isTesting,
          "use the network's test units; send no analytics");
  d.field("openAd_Id", &GoogleAdMobController::openAd_Id, "app-open ad unit");
  d.field("testDeviceId", &GoogleAdMobController::testDeviceId, "32 upper-case hex digits");
  d.field("LoadingPopUp", &GoogleAdMobController::LoadingPopUp, "wait-on-ad overlay panel");
  d.field("waitText", &GoogleAdMobController::waitText, "the overlay's countdown text");

  // The registered name and the target differ: a caller by name passes an integer, which
  // ShowAdsByValue casts to AdsType.
  d.method("ShowAds", &GoogleAdMobController::ShowAdsByValue);
  d.method("RequestBannerAdTop", &GoogleAdMobController::RequestBannerAdTop);
  d.method("RequestBannerAdTopRight", &GoogleAdMobController::RequestBannerAdTopRight);
  d.method("RequestBannerAdBottom", &GoogleAdMobController::RequestBannerAdBottom);
  d.method("RequestBigBannerAdBottom", &GoogleAdMobController::RequestBigBannerAdBottom);
  d.method("RequestBigBannerAdTop", &GoogleAdMobController::RequestBigBannerAdTop);
  d.method("ShowBannerAdTop", &GoogleAdMobController::ShowBannerAdTop);
  d.method("ShowBannerAdTopRight", &GoogleAdMobController::ShowBannerAdTopRight);
  d.method("ShowBannerAdBottom", &GoogleAdMobController::ShowBannerAdBottom);
  d.method("ShowBigBannerAdBottom", &GoogleAdMobController::ShowBigBannerAdBottom);
  d.method("ShowBigBannerAdTop", &GoogleAdMobController::ShowBigBannerAdTop);
  d.method("HideBannerAdTop", &GoogleAdMobController::HideBannerAdTop);
  d.method("HideBannerAdTopRight", &GoogleAdMobController::HideBannerAdTopRight);
  d.method("HideBannerAdBottom", &GoogleAdMobController::HideBannerAdBottom);
  d.method("HideBigBannerAdBottom", &GoogleAdMobController::HideBigBannerAdBottom);
  d.method("HideBigBannerAdTop", &GoogleAdMobController::HideBigBannerAdTop);
  d.method("RequestAndLoadInterstitialAd", &GoogleAdMobController::RequestAndLoadInterstitialAd);
  d.method("RequestIntertitial", &GoogleAdMobController::RequestIntertitial);
  d.method("ShowInterstitialAd", &GoogleAdMobController::ShowInterstitialAd);
  d.method("DestroyInterstitialAd", &GoogleAdMobController::DestroyInterstitialAd);
  d.method("OnFirstInterAdShow", &GoogleAdMobController::OnFirstInterAdShow);
  d.method("ShowPartnerInterstitial", &GoogleAdMobController::ShowPartnerInterstitial);
  d.method("RequestAndLoadRewardedAd", &GoogleAdMobController::RequestAndLoadRewardedAd);
  d.method("ShowRewardedAd", &GoogleAdMobController::ShowRewardedAd);
  d.method("GiveReward", &GoogleAdMobController::GiveReward);
  d.method("RequestAndLoadRewardedInterstitialAd",
           &GoogleAdMobController::RequestAndLoadRewardedInterstitialAd);
  d.method("ShowRewardedInterstitialAd", &GoogleAdMobController::ShowRewardedInterstitialAd);
  d.method("RequestAndLoadAppOpenAd", &GoogleAdMobController::RequestAndLoadAppOpenAd);
  d.method("ShowAppOpenAd", &GoogleAdMobController::ShowAppOpenAd);
  d.method("OpenAdInspector", &GoogleAdMobController::OpenAdInspector);
  // LevelEvent, the report with a free event name and a value, is not registered, so these four
  // are the reports that can be called by name.
  d.method("CustomEvent", &GoogleAdMobController::CustomEvent);
  d.method("LevelStart", &GoogleAdMobController::LevelStart);
  d.method("LevelEnd", &GoogleAdMobController::LevelEnd);
  d.method("LevelUp", &GoogleAdMobController::LevelUp);
}

}  // namespace cb
