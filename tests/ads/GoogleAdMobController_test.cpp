// The ad controller over the local network: launch, banners, interstitials
// with the wait-on-ad overlay, rewards, the app-open ad and the single
// instance.
#include <gtest/gtest.h>

#include "ads/GoogleAdMobController.h"
#include "session/AdsPort.h"
#include "platform/ads_sdk/AdFormats.h"
#include "platform/ads_sdk/PartnerAds.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "tests/ads/AdsControllerFixture.h"

namespace cb::test {
namespace {

using ads::Format;

// Counts the log lines equal to the whole text once line endings are trimmed. A test that
// something happened exactly once needs this, as a search for the text cannot tell one line from
// two.
int countLines(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (auto l : log.lines()) {
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    n += l == text;
  }
  return n;
}

// Adds nothing to the fixture; the separate type gives these tests their own suite name, and needs
// its own instantiation at the end.
class Launch : public AdsControllerTest {};

// Runs the launch twice, with the controller's own ad units and with the test units, and compares
// the requests as an ordered list, so a changed order fails as well as a missing request.
TEST_P(Launch, ConfiguresInitialisesAndRequestsFourAdsInOrder) {
  for (bool testing : {false, true}) {
    SCOPED_TRACE(testing ? "isTesting" : "own units");
    // Without a new network the second pass would still find the first pass's requests in the load
    // log.
    resetWorld();
    GoogleAdMobController* c = start(true, testing ? R"(, "isTesting": true)" : "");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(net().pauseWhileFullScreen());
    const auto cfg = net().requestConfiguration();
    EXPECT_EQ(cfg.tagForChildDirectedTreatment, -1);
    EXPECT_EQ(cfg.testDeviceIds, (std::vector<std::string>{"SIMULATOR", c->testDeviceId}));
    advance(1.0);
    EXPECT_TRUE(log->contains("Initialization complete."));
    std::vector<std::pair<Format, std::string>> primary;
    for (auto& r : net().loadLog()) {
      // The second network's loads are in the same log and are left out, since only the primary
      // requests have a fixed order here.
      if (r.network != "primary") continue;
      primary.emplace_back(r.format, r.unit);
      EXPECT_EQ(r.keywords, std::vector<std::string>{GoogleAdMobController::kKeyword});
    }
    using P = std::pair<Format, std::string>;
    if (testing)
      EXPECT_EQ(primary, (std::vector<P>{{Format::Banner, ads::test_units::kBanner},
                                         {Format::Interstitial, ads::test_units::kInterstitial},
                                         {Format::Rewarded, ads::test_units::kRewarded},
                                         {Format::AppOpen, ads::test_units::kAppOpen}}));
    else
      EXPECT_EQ(primary, (std::vector<P>{{Format::Banner, c->banner_Id},
                                         {Format::Interstitial, c->intertitial_Id},
                                         {Format::Rewarded, c->rewarded_Id},
                                         {Format::AppOpen, c->openAd_Id}}));
    // The top banner is on screen without a show call.
    auto on = net().bannersOnScreen();
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].position, ads::AdPosition::Top);
    EXPECT_TRUE(c->IsInterAvailable());
    EXPECT_TRUE(c->IsAppOpenAdAvailable());
    EXPECT_TRUE(c->partnerAds && c->partnerAds->isInterstitialLoaded);
  }
}

class Banners : public AdsControllerTest {};

// Each hide arrives while its slot is empty, so it must neither create a banner nor fail.
TEST_P(Banners, HidesBeforeAnyRequestDoNothing) {
  GoogleAdMobController* c = start();
  c->ShowAds(AdsType::hideMTopBanner);
  c->ShowAds(AdsType::hideBigBanner);
  // A value outside the named types gets through the call too, and is logged as its number.
  c->ShowAds(static_cast<AdsType>(9));
  EXPECT_FALSE(c->bannerViewTop);
  EXPECT_FALSE(c->bigbannerViewBottom);
  EXPECT_TRUE(log->contains("Ads Type::  ..... hideMTopBanner"));
  EXPECT_TRUE(log->contains("Ads Type::  ..... hideBigBanner"));
  EXPECT_TRUE(log->contains("Ads Type::  ..... 9"));
  // Switched on by hand, to show that the hide clears the backdrop even when no top-right banner
  // is held.
  child("TopRightBg")->SetActive(true);
  c->ShowAds(AdsType::hideRTopBanner);
  EXPECT_TRUE(log->contains("hide Top Right"));
  EXPECT_FALSE(child("TopRightBg")->activeSelf());
  EXPECT_FALSE(c->bannerViewTopRight);
}

// Takes the top-right slot through request, hide and second show, with a big banner opened in
// between to show that the slots do not disturb each other.
TEST_P(Banners, TopRightRequestBringsTheBackdropAndLeavesOtherSlotsAlone) {
  GoogleAdMobController* c = start();
  advance(1.0);
  // Taken after the launch requests, so the difference at the end counts this test's own loads:
  // one for the top right and one for the big banner.
  const int bannerLoads = loadsOf(Format::Banner);
  EXPECT_FALSE(AdsPort::get().topRightBannerShown());
  c->ShowAds(AdsType::showRTopBanner);
  EXPECT_TRUE(AdsPort::get().topRightBannerShown()) << "the level scenes see it asked for";
  EXPECT_TRUE(child("TopRightBg")->activeSelf());
  ASSERT_TRUE(c->bannerViewTopRight);
  EXPECT_FALSE(log->contains("Show Top Right")) << "an empty slot is requested, not shown";
  advance(0.6);
  // Sorted by enum value, so the order in which banners appeared does not matter; an expected list
  // has to be written in enum order.
  auto positions = [&] {
    std::vector<ads::AdPosition> out;
    for (auto& b : net().bannersOnScreen()) out.push_back(b.position);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(positions(), (std::vector<ads::AdPosition>{ads::AdPosition::Top, ads::AdPosition::TopRight}));
  c->ShowAds(AdsType::showBigBanner);
  advance(0.6);
  c->ShowAds(AdsType::hideRTopBanner);
  EXPECT_FALSE(AdsPort::get().topRightBannerShown());
  EXPECT_FALSE(child("TopRightBg")->activeSelf());
  EXPECT_EQ(positions(), (std::vector<ads::AdPosition>{ads::AdPosition::Top, ads::AdPosition::BottomLeft}));
  c->ShowAds(AdsType::showRTopBanner);
  EXPECT_TRUE(AdsPort::get().topRightBannerShown());
  EXPECT_TRUE(log->contains("Show Top Right"));
  EXPECT_EQ(loadsOf(Format::Banner), bannerLoads + 2) << "showing a held banner loads nothing";
  EXPECT_EQ(positions().size(), 3u);
}

// With nothing filled, the top slot still holds its banner object, and a later show reuses it
// instead of requesting another.
TEST_P(Banners, AFailedBannerStaysInItsSlot) {
  ads::AdsSettings s = quickAds(GetParam());
  s.fillRate = 0.f;
  // Has to come before start, so that the launch requests already meet the network that fills
  // nothing.
  reconfigure(s);
  GoogleAdMobController* c = start(false);
  int failures = 0;
  c->OnAdFailedToLoadEvent.AddListener([&] { ++failures; });
  advance(1.0);
  // Launch makes four requests, but the app-open failure does not raise this event, which leaves
  // three.
  EXPECT_EQ(failures, 3) << "banner, interstitial and rewarded";
  ASSERT_TRUE(c->bannerViewTop);
  c->ShowAds(AdsType::showMTopBanner);
  advance(1.0);
  EXPECT_EQ(loadsOf(Format::Banner), 1);
  EXPECT_TRUE(net().bannersOnScreen().empty());
  EXPECT_FALSE(c->appOpenAd) << "a failed app-open load holds nothing";
}

class Interstitials : public AdsControllerTest {};

// Follows the fallback from both sides: first with neither network ready, where the request shows
// nothing, then with the primary ad destroyed and the second network's ad loaded.
TEST_P(Interstitials, BeforeInitialisationTheSecondNetworkIsAskedToLoad) {
  GoogleAdMobController* c = start();
  c->ShowAds(AdsType::intertitial);  // frame 1: nothing initialised yet
  EXPECT_FALSE(c->interstitialAd);
  EXPECT_FALSE(c->IsAdsAvalable());
  frames(2);
  EXPECT_FALSE(net().presentation());
  advance(1.0);
  EXPECT_TRUE(c->partnerAds->isInterstitialLoaded);
  EXPECT_TRUE(c->IsAdsAvalable());
  // With no primary interstitial the loaded one of the second network shows.
  c->DestroyInterstitialAd();
  EXPECT_TRUE(log->contains("Destroy Intertitial...."));
  EXPECT_TRUE(c->IsAdsAvalable());
  c->ShowAds(AdsType::intertitial);
  // One frame is enough for the second network's ad; a primary one would first go through the
  // countdown of about 1.5 s.
  frames(1);
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(net().presentation()->network, "partner");
}

// An early request is simply lost: the primary ad that loads afterwards stays available and is not
// shown late.
TEST_P(Interstitials, WithoutTheSecondNetworkNothingFallsBack) {
  GoogleAdMobController* c = start(false);
  c->ShowAds(AdsType::intertitial);
  advance(1.0);
  EXPECT_FALSE(c->partnerAds);
  EXPECT_FALSE(net().presentation());
  EXPECT_TRUE(c->IsInterAvailable());
}

// Shows how the networks alternate: the primary ad is used up, the next request shows the
// partner's ad while reloading the primary, and the one after that shows the reloaded ad.
TEST_P(Interstitials, TwoRequestsAfterAShownOne) {
  GoogleAdMobController* c = start();
  advance(1.0);
  int closedInter = 0;
  c->OnAdClosedEventInter.AddListener([&] { ++closedInter; });
  c->ShowAds(AdsType::intertitial);
  // Outlasts the wait-on-ad countdown, after which the primary ad is on screen.
  advance(1.6);
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(net().presentation()->network, "primary");
  // Bounded, so an ad that never closes fails the test instead of hanging it: 10 s at 0.02 s a
  // step is about 500 frames.
  ASSERT_TRUE(advanceUntil([&] { return !net().presentation(); }, 10.0));
  frames(2);
  EXPECT_EQ(closedInter, 1);
  EXPECT_FALSE(c->IsInterAvailable()) << "a shown interstitial is not reloaded by itself";

  const int before = loadsOf(Format::Interstitial);
  c->ShowAds(AdsType::intertitial);  // first: falls back and reloads the primary
  EXPECT_EQ(loadsOf(Format::Interstitial), before + 1);
  frames(1);
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(net().presentation()->network, "partner");
  ASSERT_TRUE(advanceUntil([&] { return !net().presentation(); }, 10.0));
  // The reload finished while the partner's ad was on screen, so no further wait is needed.
  EXPECT_TRUE(c->IsInterAvailable());
  c->ShowAds(AdsType::intertitial);  // second: the reloaded primary one
  advance(1.6);
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(net().presentation()->network, "primary");
}

// One sample of the countdown; `at` counts from the request, not from the previous row.
struct OverlayStep {
  double at;  // seconds after the request
  bool overlay;
  const char* text;
  bool adOnScreen;
};

// The text changes every half second and the ad arrives at about 1.5 s. Samples sit on both sides
// of a change, such as (3) at 0.45 and (2) at 0.55, and the last two rows show the overlay
// outliving the ad's arrival for a moment.
TEST_P(Interstitials, WaitOnAdOverlayCountsDownInRealTimeWhileFrozen) {
  GoogleAdMobController* c = start();
  advance(1.0);
  // A wait measured in game time would never end at this scale, so the countdown passes only if it
  // runs on real time.
  Time::setTimeScale(0.f);
  c->ShowAds(AdsType::intertitial);
  EXPECT_TRUE(log->contains("ShowWaitOnAd"));
  const OverlayStep steps[] = {
      {0.0, true, "Loading Ad... (3)", false}, {0.45, true, "Loading Ad... (3)", false},
      {0.55, true, "Loading Ad... (2)", false}, {1.05, true, "Loading Ad... (1)", false},
      {1.55, true, "Loading Ad... (1)", true},  {1.75, false, "Loading Ad... (1)", true},
  };
  double t = 0;
  auto* text = child("LoadingPopUp/Text")->GetComponent<Text>();
  for (const auto& s : steps) {
    SCOPED_TRACE("at " + std::to_string(s.at));
    // Moves by the difference between rows: from 0.45 to 0.55 is 0.1 s.
    advance(s.at - t);
    t = s.at;
    EXPECT_EQ(child("LoadingPopUp")->activeSelf(), s.overlay);
    EXPECT_EQ(text->text, s.text);
    EXPECT_EQ(net().presentation().has_value(), s.adOnScreen);
  }
  EXPECT_EQ(Time::time(), engine->clock().time) << "no game time passed";
}

// The second call comes while the first one's countdown is still running; the single log line
// shows that it started no second overlay.
TEST_P(Interstitials, OnFirstInterAdShowActsOncePerRun) {
  GoogleAdMobController* c = start();
  advance(1.0);
  c->OnFirstInterAdShow();
  c->OnFirstInterAdShow();
  advance(1.6);
  EXPECT_EQ(countLines(*log, "ShowWaitOnAd"), 1);
  EXPECT_TRUE(GoogleAdMobController::isFirst);
  EXPECT_TRUE(net().presentation());
}

class Rewards : public AdsControllerTest {};

// Who listens for the reward when it is paid: nobody, a living component, or one destroyed before
// the ad is shown.
enum class Subscriber { None, Live, DestroyedOwner };

// The log line "Give Reward..." is the zero point for the delay. Nothing is paid at 0.46 s and 300
// at 0.52 s, which brackets the half second.
TEST_P(Rewards, AWatchedRewardedAdPays300HalfASecondLater) {
  for (Subscriber sub : {Subscriber::None, Subscriber::Live, Subscriber::DestroyedOwner}) {
    SCOPED_TRACE(static_cast<int>(sub));
    resetWorld();
    GoogleAdMobController* c = start();
    advance(1.0);
    int coins = 0;
    if (sub != Subscriber::None) {
      GameObject* menu = GameObject::Create("menu");
      auto* owner = menu->AddComponent<Text>();
      // The listener is tied to its owner, so destroying the owner must silence it; coins staying
      // at 0 in the third case proves that.
      GoogleAdMobController::AddReward.Add([&](int r) { coins += r; }, owner);
      if (sub == Subscriber::DestroyedOwner) DestroyImmediate(menu);
    }
    c->ShowAds(AdsType::reward);
    ASSERT_TRUE(advanceUntil([&] { return countLines(*log, "Give Reward...") > 0; }, 12.0));
    advance(0.46);
    EXPECT_EQ(coins, 0);
    advance(0.06);
    EXPECT_EQ(coins, sub == Subscriber::Live ? 300 : 0);
    // Leaves time for a second payment to show itself.
    advance(2.0);
    EXPECT_EQ(coins, sub == Subscriber::Live ? 300 : 0) << "paid once";
  }
}

// The partner's reward reaches GiveReward through the hook bound in the fixture's scene text, so
// it pays the same 300 as a primary ad.
TEST_P(Rewards, TheSecondNetworkPaysThroughGiveReward) {
  GoogleAdMobController* c = start();
  advance(1.0);
  int coins = 0;
  GoogleAdMobController::AddReward.Add([&](int r) { coins += r; });
  // Emptying the slot is what sends ShowRewardedAd to the second network.
  c->rewardedAd.reset();  // no primary rewarded ad held
  ASSERT_TRUE(c->partnerAds->isRewardedLoaded);
  c->ShowRewardedAd();
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(net().presentation()->network, "partner");
  EXPECT_TRUE(c->rewardedAd) << "a primary one is requested meanwhile";
  ASSERT_TRUE(advanceUntil([&] { return coins > 0; }, 15.0));
  EXPECT_EQ(coins, 300);
}

// The launch request has failed and no partner is there to step in, so asking for the reward must
// report a failed show once.
TEST_P(Rewards, AFailedRewardedAdFailsToShow) {
  ads::AdsSettings s = quickAds(GetParam());
  s.fillRate = 0.f;
  reconfigure(s);
  GoogleAdMobController* c = start(false);
  int failedToShow = 0;
  c->OnAdFailedToShowEvent.AddListener([&] { ++failedToShow; });
  advance(1.0);
  c->ShowAds(AdsType::reward);
  frames(3);
  EXPECT_EQ(failedToShow, 1);
  // The one load counted is the launch request.
  EXPECT_EQ(loadsOf(Format::Rewarded), 1) << "no new request by itself";
}

// `later` is how far the local clock moves on after the ad has loaded.
struct ExpiryCase {
  const char* name;
  std::chrono::seconds later;
  bool shown;
};

class AppOpen : public AdsControllerTest {};

// Brackets the four-hour lifetime: at 3 h 59 min the ad still shows, at 4 h and 1 s it does not.
TEST_P(AppOpen, ShownOnReturnUntilItExpires) {
  const ExpiryCase cases[] = {
      {"fresh", std::chrono::seconds(0), true},
      {"a minute before expiry", std::chrono::hours(4) - std::chrono::minutes(1), true},
      {"expired", std::chrono::hours(4) + std::chrono::seconds(1), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    resetWorld();
    GoogleAdMobController* c = start();
    advance(1.0);
    ASSERT_TRUE(c->appOpenAd);
    // Moves only the local clock, so hours pass without running a frame.
    LocalClock::advanceForTests(k.later);
    engine->applicationPause(true);
    frames(3);
    EXPECT_FALSE(net().presentation()) << "going to the background shows nothing";
    engine->applicationPause(false);
    frames(3);
    EXPECT_TRUE(log->contains("App State is Foreground"));
    EXPECT_EQ(net().presentation().has_value(), k.shown);
    EXPECT_EQ(c->isShowingAppOpenAd, k.shown);
  }
}

// A second return to the foreground must not stack another ad or replace the one on screen; a new
// one is requested once that has closed.
TEST_P(AppOpen, ReturningWhileItIsOnScreenShowsNothingMoreAndItReloadsAfter) {
  GoogleAdMobController* c = start();
  advance(1.0);
  engine->applicationPause(false);
  frames(3);
  ASSERT_TRUE(net().presentation());
  // Kept because an ad being on screen would not tell whether it is still the same one.
  const uint64_t first = net().presentation()->adId;
  engine->applicationPause(true);
  engine->applicationPause(false);
  frames(3);
  EXPECT_EQ(net().presentation()->adId, first);
  EXPECT_FALSE(c->IsAppOpenAdAvailable());
  ASSERT_TRUE(advanceUntil([&] { return !net().presentation(); }, 10.0));
  frames(2);
  EXPECT_FALSE(c->isShowingAppOpenAd);
  // The launch request plus one reload after closing.
  EXPECT_EQ(loadsOf(Format::AppOpen), 2);
  // The reload has only been requested so far; this gives it time to arrive.
  advance(0.6);
  EXPECT_TRUE(c->IsAppOpenAdAvailable());
}

class SingleInstance : public AdsControllerTest {};

// Loads the controller's scene again while the first controller lives, as going back to the splash
// would.
TEST_P(SingleInstance, ACopyInAReEnteredSceneRemovesItself) {
  GoogleAdMobController* first = start();
  advance(1.0);
  const size_t loads = net().loadLog().size();
  loadSceneText(controllerScene(true));
  // The newly loaded object is the last root; the check below makes sure it is not the first
  // controller's.
  GameObject* copy = engine->roots().back().get();
  ASSERT_NE(copy, &first->gameObject());
  // Reads as empty once the object is destroyed. The raw pointer must not be used after the next
  // frame.
  Ref<GameObject> copyRef(copy);
  EXPECT_FALSE(copy->activeInHierarchy()) << "nothing of the copy runs";
  EXPECT_EQ(GoogleAdMobController::_instance.get(), first);
  frames(1);
  EXPECT_FALSE(copyRef) << "gone by the end of its first frame";
  advance(1.0);
  // Compares the whole log, so a load on either network would be noticed.
  EXPECT_EQ(net().loadLog().size(), loads) << "the copy started no second launch";
  // The first one survives a scene change and goes on serving.
  engine->destroySceneObjects();
  ASSERT_TRUE(GoogleAdMobController::_instance);
  EXPECT_EQ(GoogleAdMobController::_instance.get(), first);
  EXPECT_TRUE(first->IsInterAvailable());
  DestroyImmediate(&first->gameObject());
  EXPECT_FALSE(GoogleAdMobController::_instance) << "a destroyed controller reads as none";
}

// gtest runs a parameterized suite only where it is instantiated, so a new fixture type needs its
// own line here.
INSTANTIATE_TEST_SUITE_P(Delivery, Launch, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, Banners, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, Interstitials, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, Rewards, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, AppOpen, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, SingleInstance, ::testing::Bool(), deliveryName);

}  // namespace
}  // namespace cb::test
