#pragma once
// The local ad network: ad objects that load with a latency and a fill rate
// drawn from a seeded generator, full-screen presentations with their
// countdown and reward, banners in their screen slots, and every event
// delivered on a worker thread like a real SDK.
//
// Clock: the network runs on the game's real clock, handed in by tick() once
// per frame. Events due by that time are all delivered before tick() returns
// (the main thread waits for the worker, bounded), so a run with the same
// seed sees every event on the same frame whichever thread delivered it.
// Events caused by a call on the main thread are delivered at the next tick.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads_sdk/AdTypes.h"
#include "platform/ads_sdk/AdsSettings.h"

namespace cb::ads {

/// How long a full-screen ad plays, in real seconds.
struct PlayTimes {
  static constexpr double kInterstitial = 5.0;
  static constexpr double kInterstitialCloseAfter = 3.0;  ///< close-button countdown
  static constexpr double kRewarded = 10.0;                ///< pays only when watched to here
  static constexpr double kRewardedInterstitial = 8.0;
  static constexpr double kAppOpen = 4.0;
  static constexpr double kInspector = 2.0;
  static constexpr double kViewerLingers = 0.5;  ///< simulated viewer's delay before closing
};

/// What is on the full screen right now (for drawing and tests).
struct Presentation {
  uint64_t adId = 0;  ///< 0 for the ad inspector
  Format format = Format::Interstitial;
  bool inspector = false;
  std::string network;
  std::string creative;
  bool test = false;
  double elapsed = 0;       ///< real seconds since it opened
  double duration = 0;      ///< length of the video / ad
  double closableAfter = 0; ///< the close button appears after this many seconds
  bool rewardEarned = false;
};

/// A loaded banner that is currently displayed.
struct BannerOnScreen {
  uint64_t adId = 0;
  AdPosition position = AdPosition::Top;
  AdSize size;
  std::string network;
  std::string creative;
  bool test = false;
};

/// One load request as the network saw it.
struct LoadRecord {
  std::string network;
  Format format;
  std::string unit;
  std::vector<std::string> keywords;
  bool filled = false;
};

class AdNetwork {
 public:
  explicit AdNetwork(AdsSettings settings);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  const AdsSettings& settings() const { return settings_; }

  // Ad objects ---------------------------------------------------------------
  uint64_t create(Format f, const std::string& unit, const std::string& network = "primary",
                  AdSize size = kBannerSize, AdPosition position = AdPosition::Top);
  /// Replaces the ad's event callbacks.
  void subscribe(uint64_t id, AdEvents events);
  /// Starts a load; a load already under way is superseded (its answer dropped).
  void load(uint64_t id, const AdRequest& request);
  bool isLoaded(uint64_t id) const;
  /// Full-screen formats: presents a loaded ad (once); otherwise fails to show.
  /// Banners: displays the banner once (or as soon as) it is loaded.
  void show(uint64_t id);
  void hide(uint64_t id);  ///< banners only
  void destroy(uint64_t id);
  bool exists(uint64_t id) const;

  // Network-wide --------------------------------------------------------------
  /// Completes after the settings' init latency; `network` names which network.
  void initialize(const std::string& network, std::function<void()> done);
  bool initialized(const std::string& network) const;
  void setRequestConfiguration(RequestConfiguration c);
  RequestConfiguration requestConfiguration() const;
  void setPauseWhileFullScreen(bool on);
  bool pauseWhileFullScreen() const;
  /// Opens the ad-inspector screen; `closed` runs when it is dismissed.
  void openInspector(std::function<void()> closed);
  int subscribeAppState(std::function<void(bool foreground)> fn);
  void unsubscribeAppState(int token);
  /// Main thread: the app went to the background or came back.
  void notifyAppState(bool foreground);

  // The screen ------------------------------------------------------------------
  std::optional<Presentation> presentation() const;
  /// The viewer pressed close. False while the countdown runs or nothing shows.
  /// A rewarded video closed before its end pays nothing.
  bool closePresentation();
  std::vector<BannerOnScreen> bannersOnScreen() const;
  /// The viewer clicked a displayed banner: it reports opening.
  bool clickBanner(uint64_t id);

  /// The latest loads, oldest first; older ones are forgotten so that a long
  /// game does not grow memory.
  std::vector<LoadRecord> loadLog() const;
  static constexpr size_t kLoadLogSize = 256;

  /// Main thread, once per frame: the real clock in seconds. Delivers every
  /// event due by then before returning.
  void tick(double now);
  double now() const;

 private:
  enum class Phase { Idle, Loading, Loaded, Failed, Used };
  struct Ad {
    Format format;
    std::string unit;
    std::string network;
    AdSize size;
    AdPosition position;
    Phase phase = Phase::Idle;
    uint64_t loadGen = 0;
    bool visible = true;  // banners display once loaded unless hidden
    std::string creative;
    bool test = false;
    size_t record = SIZE_MAX;  // number of its latest load (loadsForgotten_ + index in loads_)
    AdEvents events;
  };
  struct Showing {
    Presentation info;
    double openedAt = 0;
    uint64_t token = 0;
  };

  void schedule(double delay, std::function<void()> fn);  // mu_ held
  void workerLoop();
  /// Runs the earliest queued event if it is due by `now_`, unlocking `lock`
  /// (on mu_) around the handler; false when nothing is due.
  bool runOneDue(std::unique_lock<std::mutex>& lock);
  bool dueNow() const;  // an event is queued for `now_` or earlier; mu_ held
  void answerLoad(uint64_t id, uint64_t gen);
  void startPresentation(uint64_t id, Ad& ad);      // mu_ held
  /// Creative `drawn`, or the next one not on another banner on screen (so
  /// two slots never show the same advert at once).
  std::string bannerCreative(size_t drawn, uint64_t id) const;  // mu_ held
  void finishPresentation(uint64_t token);
  template <class Pick, class... Args>
  void fire(uint64_t id, Pick pick, Args... args);  // calls outside mu_
  Ad* find(uint64_t id);
  const Ad* find(uint64_t id) const;

  const AdsSettings settings_;

  mutable std::mutex mu_;
  std::condition_variable wake_;       // worker: new time or new work
  std::condition_variable delivered_;  // main: the worker caught up
  std::map<std::pair<double, uint64_t>, std::function<void()>> queue_;
  uint64_t seq_ = 0;
  double now_ = 0;
  double deliveredUntil_ = 0;
  bool stop_ = false;

  std::map<uint64_t, Ad> ads_;
  uint64_t nextId_ = 1;
  std::map<std::string, bool> initialized_;
  RequestConfiguration requestConfig_;
  bool pauseWhileFullScreen_ = false;
  std::map<int, std::function<void(bool)>> appState_;
  int nextAppStateToken_ = 1;
  std::optional<Showing> showing_;
  uint64_t nextShowToken_ = 1;
  std::function<void()> inspectorClosed_;
  std::mt19937_64 rng_;
  std::deque<LoadRecord> loads_;
  size_t loadsForgotten_ = 0;  // loads dropped from the front of loads_

  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace cb::ads
