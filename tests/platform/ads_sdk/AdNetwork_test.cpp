// The local ad network: loads, fill, full-screen presentations, banners and
// the hand-over of events to the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/ads_sdk/AdFormats.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/core/Time.h"
#include "tests/platform/ads_sdk/AdsTestSupport.h"

namespace cb::test {
namespace {

using namespace cb::ads;

// Records what an ad reported, stamped with the main-thread frame it reached.
struct Recorder {
  // Guards both vectors. They grow together under it, so frames[i] is the frame on which events[i]
  // arrived.
  std::mutex mu;
  std::vector<std::string> events;
  std::vector<int64_t> frames;

  // The entry is written when the main thread runs the queued work, not when the ad reports. The
  // work holds `this`, so a recorder has to outlive its ads and whatever they have queued.
  void note(const std::string& what) {
    MobileAds::RunOnMainThread([this, what] {
      std::lock_guard l(mu);
      events.push_back(what);
      frames.push_back(Time::frameCount());
    });
  }
  // Turns each event into one string with its code or amount, such as "failedToLoad:3" or
  // "reward:300", so a test can compare whole sequences.
  AdEvents events_() {
    AdEvents e;
    e.loaded = [this] { note("loaded"); };
    e.failedToLoad = [this](const AdError& err) {
      note("failedToLoad:" + std::to_string(static_cast<int>(err.code)));
    };
    e.opening = [this] { note("opening"); };
    e.closed = [this] { note("closed"); };
    e.failedToShow = [this](const AdError& err) {
      note("failedToShow:" + std::to_string(static_cast<int>(err.code)));
    };
    e.earnedReward = [this](const Reward& r) { note("reward:" + std::to_string(int(r.amount))); };
    return e;
  }
  // Tells only that the event came at some point. Tests that care about order or repeats compare
  // all() instead.
  bool has(const std::string& what) {
    std::lock_guard l(mu);
    return std::find(events.begin(), events.end(), what) != events.end();
  }
  std::vector<std::string> all() {
    std::lock_guard l(mu);
    return events;
  }
};

class AdNetworkTest : public AdsTest {};

TEST_P(AdNetworkTest, LoadAnswersOnTheFrameAfterTheLatency) {
  frames(1);  // t = 0
  Recorder rec;
  InterstitialAd ad(test_units::kInterstitial);
  ad.subscribe(rec.events_());
  ad.LoadAd({{"kw"}});
  // Stops just short of the 0.5 s latency; the loop below then finds the exact frame of the
  // answer, with 0 meaning not found yet.
  advance(0.48);
  EXPECT_FALSE(ad.IsLoaded());
  int64_t answered = 0;
  for (int i = 0; i < 5 && !answered; ++i) {
    frames(1);
    if (ad.IsLoaded()) answered = Time::frameCount();
  }
  ASSERT_NE(answered, 0);
  EXPECT_NEAR(Time::unscaledTime(), 0.5, 0.021) << "answered on the frame the latency ran out";
  EXPECT_TRUE(rec.all().empty()) << "handlers run on the main thread one frame later";
  frames(1);
  ASSERT_EQ(rec.all(), std::vector<std::string>{"loaded"});
  EXPECT_EQ(rec.frames[0], answered + 1);
}

struct FillCase {
  const char* name;
  std::string unit;
  float fill;
  bool adsOff;
  const char* expected;
};

class FillRules : public AdsTest {};

TEST_P(FillRules, EachCase) {
  // An ad that is not filled and ads switched off both report code 3, while a bad unit id reports
  // code 1 even at full fill. Test units ignore the fill rate but not the off switch.
  const FillCase cases[] = {
      {"own unit, full fill", "cbad-pub-1234567890123456/1234567890", 1.f, false, "loaded"},
      {"own unit, no fill", "cbad-pub-1234567890123456/1234567890", 0.f, false, "failedToLoad:3"},
      {"test unit fills at zero", test_units::kInterstitial, 0.f, false, "loaded"},
      {"ads off beats test units", test_units::kInterstitial, 1.f, true, "failedToLoad:3"},
      {"malformed unit", "ca-app-whatever", 1.f, false, "failedToLoad:1"},
      {"empty unit", "", 1.f, false, "failedToLoad:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdsSettings s = quickAds(GetParam());
    s.fillRate = c.fill;
    s.adsOff = c.adsOff;
    reconfigure(s);
    // Declared outside the block so that it is still there when the ad is destroyed.
    Recorder rec;
    {
      InterstitialAd ad(c.unit);
      ad.subscribe(rec.events_());
      ad.LoadAd({});
      advance(0.6);
    }
    // Comparing the whole list also catches a second event, not just a wrong one.
    EXPECT_EQ(rec.all(), std::vector<std::string>{c.expected});
  }
}

TEST_P(AdNetworkTest, SameSeedSameFillsAndRoughlyTheFillRate) {
  frames(1);  // the engine's first frame runs at time 0
  // Each run gets a fresh network, so the seed starts its sequence again and earlier draws cannot
  // affect it. With no latency, one frame is enough to answer each load.
  auto run = [&](uint64_t seed) {
    AdsSettings s = quickAds(GetParam());
    s.fillRate = 0.5f;
    s.seed = seed;
    s.latency = 0.f;
    reconfigure(s);
    std::vector<bool> fills;
    InterstitialAd ad("cbad-pub-1234567890123456/1234567890");
    for (int i = 0; i < 200; ++i) {
      ad.LoadAd({});
      frames(1);
      fills.push_back(ad.IsLoaded());
    }
    return fills;
  };
  const auto a = run(7);
  EXPECT_EQ(a, run(7));
  const auto filled = std::count(a.begin(), a.end(), true);
  // Half of 200 is 100, and the spread of such a count is about 7, so 30 either way is over four
  // times that. The fixed seed keeps the result the same on each run.
  EXPECT_GT(filled, 70);
  EXPECT_LT(filled, 130);
}

TEST_P(AdNetworkTest, ASupersededOrDestroyedLoadReportsNothing) {
  frames(1);
  Recorder rec;
  {
    InterstitialAd first(test_units::kInterstitial);
    first.subscribe(rec.events_());
    first.LoadAd({});
    // Shorter than the latency, so the first load is still waiting when the second replaces it.
    advance(0.2);
    first.LoadAd({});  // the first answer is dropped
    auto gone = std::make_unique<InterstitialAd>(test_units::kInterstitial);
    gone->subscribe(rec.events_());
    gone->LoadAd({});
    gone.reset();
    // Long enough for every answer that could still come: the second load is due 0.5 s after it
    // was made. Both ads share the recorder, so a stray report would show up as an extra entry.
    advance(1.0);
  }
  EXPECT_EQ(rec.all(), std::vector<std::string>{"loaded"});
}

TEST_P(AdNetworkTest, TheLoadLogKeepsOnlyTheLatestLoads) {
  frames(1);
  AdNetwork& net = MobileAds::network();
  const uint64_t id = net.create(Format::Interstitial, test_units::kInterstitial);
  const size_t loads = AdNetwork::kLoadLogSize + 50;
  // All loads use one ad, so each replaces the one before. The log drops the first 50, numbered 0
  // to 49, which leaves "50" at the front.
  for (size_t i = 0; i < loads; ++i) net.load(id, AdRequest{{std::to_string(i)}});
  advance(1.0);
  const std::vector<LoadRecord> log = net.loadLog();
  ASSERT_EQ(log.size(), AdNetwork::kLoadLogSize) << "a long game must not grow the log";
  EXPECT_EQ(log.front().keywords, std::vector<std::string>{"50"});
  EXPECT_EQ(log.back().keywords, std::vector<std::string>{std::to_string(loads - 1)});
  EXPECT_TRUE(log.back().filled) << "the answer finds its record after older ones were dropped";
  EXPECT_FALSE(log[log.size() - 2].filled) << "superseded loads are never answered";
  // The ad was created directly on the network, with no InterstitialAd to destroy it.
  net.destroy(id);
}

TEST_P(AdNetworkTest, FullScreenShowsOnceAndOneAtATime) {
  AdsSettings s = quickAds(GetParam());
  // Keeps the ad on screen until the test closes it.
  s.autoClose = false;
  reconfigure(s);
  frames(1);
  Recorder a, b, never;
  InterstitialAd first(test_units::kInterstitial), second(test_units::kInterstitial);
  RewardedAd unloaded(test_units::kRewarded);
  first.subscribe(a.events_());
  second.subscribe(b.events_());
  unloaded.subscribe(never.events_());
  first.LoadAd({});
  second.LoadAd({});
  advance(0.6);
  first.Show();
  // This ad is loaded, so the busy screen is the only reason left for it to fail. The three
  // refusals have separate codes: 12 for busy, 11 for never loaded, 10 for already used.
  second.Show();     // busy: the first one is on screen
  unloaded.Show();   // never loaded
  frames(2);
  EXPECT_FALSE(first.IsLoaded()) << "a shown ad is used up";
  EXPECT_TRUE(a.has("opening"));
  EXPECT_TRUE(b.has("failedToShow:12"));
  EXPECT_TRUE(never.has("failedToShow:11"));
  ASSERT_TRUE(net().presentation());
  EXPECT_EQ(net().presentation()->adId, first.id());

  EXPECT_FALSE(net().closePresentation()) << "close button waits for its countdown";
  advance(3.0);
  EXPECT_TRUE(net().closePresentation());
  frames(2);
  EXPECT_TRUE(a.has("closed"));
  first.Show();
  frames(2);
  EXPECT_TRUE(a.has("failedToShow:10"));
}

struct WatchCase {
  const char* name;
  double watchSeconds;
  bool paid;
};

class RewardedWatch : public AdsTest {};

// The cases sit on both sides of the video's end, at about 10 s. Closing works from the start
// here, unlike the interstitial's countdown, so closing early costs the reward but is not refused.
TEST_P(RewardedWatch, PaysOnlyWhenWatchedToTheEnd) {
  for (const WatchCase c : {WatchCase{"closed at once", 0.1, false},
                            WatchCase{"closed just before the end", 9.9, false},
                            WatchCase{"watched to the end", 10.1, true}}) {
    SCOPED_TRACE(c.name);
    AdsSettings s = quickAds(GetParam());
    s.autoClose = false;
    reconfigure(s);
    Recorder rec;
    RewardedAd ad(test_units::kRewarded);
    ad.subscribe(rec.events_());
    ad.LoadAd({});
    advance(0.6);
    ad.Show();
    advance(c.watchSeconds);
    EXPECT_TRUE(net().closePresentation());
    // An end timer that survived the close would pay here, after the viewer had left.
    advance(11.0);  // long past the video's end
    EXPECT_EQ(rec.has("reward:300"), c.paid);
    EXPECT_TRUE(rec.has("closed"));
  }
}

TEST_P(AdNetworkTest, ASimulatedViewerClosesFullScreenAds) {
  frames(1);
  Recorder rec;
  RewardedAd ad(test_units::kRewarded);
  ad.subscribe(rec.events_());
  ad.LoadAd({});
  advance(0.6);
  ad.Show();
  advance(PlayTimes::kRewarded + PlayTimes::kViewerLingers + 0.1);
  // The order matters: the reward is reported before the ad closes.
  EXPECT_EQ(rec.all(), (std::vector<std::string>{"loaded", "opening", "reward:300", "closed"}));
  EXPECT_FALSE(net().presentation());
}

TEST_P(AdNetworkTest, BannersShowOnceLoadedUnlessHidden) {
  frames(1);
  BannerView top(test_units::kBanner, kBannerSize, AdPosition::Top);
  BannerView big(test_units::kBanner, kMediumRectangleSize, AdPosition::BottomLeft);
  top.LoadAd({});
  // The hide has to survive the load: the banner loads but stays off screen until Show(), which
  // then needs no new load.
  big.Hide();  // hidden before it loaded
  big.LoadAd({});
  advance(0.6);
  auto on = net().bannersOnScreen();
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].position, AdPosition::Top);
  EXPECT_EQ(on[0].size, kBannerSize);
  EXPECT_FALSE(on[0].creative.empty());
  big.Show();
  top.Hide();
  // The list is a snapshot, so it is fetched again after each change. Show and Hide take effect
  // without a frame in between.
  on = net().bannersOnScreen();
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].size, kMediumRectangleSize);
  big.Destroy();
  EXPECT_TRUE(net().bannersOnScreen().empty());
}

TEST_P(AdNetworkTest, AppStateChangesReachSubscribers) {
  frames(1);
  std::mutex mu;
  std::vector<AppState> seen;
  const int token = AppStateNotifier::Subscribe([&](AppState s) {
    std::lock_guard l(mu);
    seen.push_back(s);
  });
  engine->applicationPause(true);
  engine->applicationPause(false);
  frames(2);
  // The handler refers to locals of this test, so it is removed before they go. The pause after it
  // must leave no third entry.
  AppStateNotifier::Unsubscribe(token);
  engine->applicationPause(true);
  frames(2);
  std::lock_guard l(mu);
  EXPECT_EQ(seen, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
}

TEST_P(AdNetworkTest, InitialisationAndInspectorComplete) {
  frames(1);
  std::atomic<int> done{0};
  MobileAds::Initialize([&] { ++done; });
  // Initialisation takes time, so it is not done when the call returns.
  EXPECT_FALSE(net().initialized("primary"));
  advance(0.3);
  EXPECT_TRUE(net().initialized("primary"));
  EXPECT_EQ(done.load(), 1);
  MobileAds::OpenAdInspector([&] { ++done; });
  // The inspector takes the same presentation slot as a full-screen ad and leaves it by itself,
  // calling back as it closes.
  ASSERT_TRUE(net().presentation());
  EXPECT_TRUE(net().presentation()->inspector);
  advance(PlayTimes::kInspector + 0.1);
  EXPECT_EQ(done.load(), 2);
  EXPECT_FALSE(net().presentation());
}

TEST_P(AdNetworkTest, MainThreadWorkOfAReplacedNetworkIsDropped) {
  frames(1);
  // Each piece of work adds a different amount, 1, 10 or 100, so the total shows which ones ran.
  // Only 10 may remain.
  std::atomic<int> ran{0};
  MobileAds::RunOnMainThread([&] { ++ran; });
  reconfigure(quickAds(GetParam()));  // a fresh network: the old one's work goes with it
  MobileAds::RunOnMainThread([&] { ran += 10; });
  frames(2);
  EXPECT_EQ(ran.load(), 10);
  MobileAds::shutdown();
  MobileAds::RunOnMainThread([&] { ran += 100; });  // no network: dropped at once
  frames(2);
  EXPECT_EQ(ran.load(), 10);
}

INSTANTIATE_TEST_SUITE_P(Delivery, AdNetworkTest, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, FillRules, ::testing::Bool(), deliveryName);
INSTANTIATE_TEST_SUITE_P(Delivery, RewardedWatch, ::testing::Bool(), deliveryName);

struct EnvCase {
  const char* var;
  const char* value;
  float fill;
  float latency;
  bool off;
};

TEST(AdsSettingsFromEnvironment, ReadsClampsAndIgnoresGarbage) {
  // Each case sets one variable, and the other fields show the defaults: fill 1, latency 0.5, ads
  // on. Fill 7 is clamped to 1 and latency -3 to 0, while "0.5x" is dropped whole, not read as
  // 0.5.
  const EnvCase cases[] = {
      {"CITYBUS_AD_FILL", "0.25", 0.25f, 0.5f, false},
      {"CITYBUS_AD_FILL", "7", 1.f, 0.5f, false},
      {"CITYBUS_AD_FILL", "lots", 1.f, 0.5f, false},
      {"CITYBUS_AD_FILL", "0.5x", 1.f, 0.5f, false},
      {"CITYBUS_AD_LATENCY", "-3", 1.f, 0.f, false},
      {"CITYBUS_AD_LATENCY", "2", 1.f, 2.f, false},
      {"CITYBUS_ADS_OFF", "yes", 1.f, 0.5f, true},
      {"CITYBUS_ADS_OFF", "maybe", 1.f, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.var) + "=" + c.value);
    setenv(c.var, c.value, 1);
    const AdsSettings s = adsSettingsFromEnvironment();
    // Removed before the checks, so the next case starts from the defaults.
    unsetenv(c.var);
    EXPECT_FLOAT_EQ(s.fillRate, c.fill);
    EXPECT_FLOAT_EQ(s.latency, c.latency);
    EXPECT_EQ(s.adsOff, c.off);
  }
}

}  // namespace
}  // namespace cb::test
