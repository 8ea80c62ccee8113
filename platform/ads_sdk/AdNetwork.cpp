/*
 * Simulates an ad network on a clock handed in by tick(). Calls such as load(), show() and
 * closePresentation() change the ad map or the single full-screen slot under mu_, then put the
 * follow-up into a queue sorted by due time. tick() moves the clock and has due entries run, on
 * the worker thread or, with deliverOnMainThread, on the caller's. Those entries run with mu_
 * released and take it themselves, so a callback may call load() or show(). Generation numbers and
 * tokens tell a late entry that its load or presentation is gone.
 */
#include "platform/ads_sdk/AdNetwork.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <regex>
#include <utility>

namespace cb::ads {
namespace {

// The network only ever has the game's own promotions to serve.
constexpr std::array<const char*, 8> kCreatives = {
    "City Coach: more seats, more coins - now in the showroom",
    "Double-Decker: the top deck is open - buy it in the garage",
    "Parking Mode: can you fit the bay without a scratch?",
    "Event Route: eight stops, 500 coins",
    "Paint shop: new colours and stickers for your bus",
    "Career: every stop on time doubles the fun",
    "Viewer Mode: drive from a second phone",
    "Daily Reward: come back tomorrow for more coins",
};

// Limit on how long tick() holds up the frame; past it tick() warns and returns, and the worker
// delivers the rest later.
constexpr auto kDeliveryWait = std::chrono::seconds(2);
constexpr double kAfterNow = 1e-9;  // main-thread causes reach the next tick

}  // namespace

const char* formatName(Format f) {
  switch (f) {
    case Format::Banner: return "banner";
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded";
    case Format::RewardedInterstitial: return "rewarded interstitial";
    case Format::AppOpen: return "app open";
  }
  return "?";
}

const char* positionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top left";
    case AdPosition::TopRight: return "top right";
    case AdPosition::BottomLeft: return "bottom left";
    case AdPosition::BottomRight: return "bottom right";
    case AdPosition::Center: return "center";
  }
  return "?";
}

bool validUnitId(const std::string& unit) {
  static const std::regex form("cbad-pub-[0-9]{16}/[0-9]{10}");
  return std::regex_match(unit, form);
}

bool isTestUnit(const std::string& unit) {
  for (const char* t : {test_units::kBanner, test_units::kInterstitial, test_units::kRewarded,
                        test_units::kRewardedInterstitial, test_units::kAppOpen})
    if (unit == t) return true;
  return false;
}

AdNetwork::AdNetwork(AdsSettings settings)
    : settings_(sanitized(settings)), rng_(settings.seed) {
  if (!settings_.deliverOnMainThread) worker_ = std::thread([this] { workerLoop(); });
}

// Setting stop_ under mu_ keeps the worker from testing its wait condition and then sleeping
// through the notification. The join lets a running handler finish; entries still queued are
// dropped uncalled.
AdNetwork::~AdNetwork() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// Call with mu_ held, and drop the pointer before releasing it, since destroy() may then erase the
// ad.
AdNetwork::Ad* AdNetwork::find(uint64_t id) {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}
const AdNetwork::Ad* AdNetwork::find(uint64_t id) const {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}

// The key is due time, then sequence number, so entries due together run in the order they were
// scheduled. A delay of 0 at now_ 10 is due at 10.000000001: another tick at 10 leaves it queued,
// a tick at 10.016 runs it.
void AdNetwork::schedule(double delay, std::function<void()> fn) {
  const double due = now_ + std::max(delay, kAfterNow);
  queue_.emplace(std::make_pair(due, seq_++), std::move(fn));
  wake_.notify_one();
}

// Takes mu_ itself, so calling it with mu_ held would deadlock. An ad destroyed since the event
// was queued is skipped, as is an empty callback.
template <class Pick, class... Args>
void AdNetwork::fire(uint64_t id, Pick pick, Args... args) {
  std::unique_lock lock(mu_);
  Ad* ad = find(id);
  if (!ad) return;
  auto fn = pick(ad->events);  // a copy: the handler may resubscribe or destroy
  lock.unlock();
  if (fn) fn(args...);
}

uint64_t AdNetwork::create(Format f, const std::string& unit, const std::string& network,
                           AdSize size, AdPosition position) {
  std::lock_guard lock(mu_);
  const uint64_t id = nextId_++;
  Ad ad;
  ad.format = f;
  ad.unit = unit;
  ad.network = network;
  ad.size = size;
  ad.position = position;
  ads_.emplace(id, std::move(ad));
  return id;
}

void AdNetwork::subscribe(uint64_t id, AdEvents events) {
  AdEvents old;  // released after unlocking: a callback may own the ad's handle
  std::lock_guard lock(mu_);
  if (Ad* ad = find(id)) {
    old = std::move(ad->events);
    ad->events = std::move(events);
  }
}

void AdNetwork::load(uint64_t id, const AdRequest& request) {
  std::lock_guard lock(mu_);
  Ad* ad = find(id);
  if (!ad) return;
  // Replaces Used as well, which is how a full-screen ad becomes showable again after a new load.
  ad->phase = Phase::Loading;
  // With two loads in flight, the first answer arrives with gen 1 while loadGen is 2 and is
  // ignored.
  const uint64_t gen = ++ad->loadGen;
  // Numbers loads from the start of the run, because deque indexes shift when the front is
  // dropped. With 256 entries and none forgotten the new load is number 256; after the pop
  // loadsForgotten_ is 1 and its index is 255.
  ad->record = loadsForgotten_ + loads_.size();
  loads_.push_back({ad->network, ad->format, ad->unit, request.keywords, false});
  if (loads_.size() > kLoadLogSize) {
    loads_.pop_front();
    ++loadsForgotten_;
  }
  schedule(settings_.latency, [this, id, gen] { answerLoad(id, gen); });
}

// Runs from the queue without mu_. The result is settled under the lock, which must be released
// before fire() takes it again; ad must not be used after that.
void AdNetwork::answerLoad(uint64_t id, uint64_t gen) {
  std::unique_lock lock(mu_);
  Ad* ad = find(id);
  if (!ad || ad->loadGen != gen) return;  // destroyed or superseded
  std::optional<AdError> error;
  const bool test = settings_.testMode || isTestUnit(ad->unit);
  const bool partner = ad->network != "primary";
  if (!partner && !validUnitId(ad->unit)) {
    error = AdError{ErrorCode::InvalidRequest, "invalid ad unit id '" + ad->unit + "'"};
  } else if (settings_.adsOff) {
    error = AdError{ErrorCode::NoFill, "no fill: ads are switched off"};
  } else {
    // Test units always fill; everything else draws against the fill rate.
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
    // draw lies in [0, 1), so fillRate 1 refuses nothing; at 0.8 a draw of 0.79 fills and 0.8 does
    // not. Test units use up a draw too, so they advance the generator like other units.
    if (!test && draw >= settings_.fillRate) error = AdError{ErrorCode::NoFill, "no fill"};
  }
  // Newer loads may have pushed the entry out of the log: record 5 with loadsForgotten_ 6 fails
  // the first test, which also keeps the unsigned subtraction from wrapping.
  if (ad->record >= loadsForgotten_ && ad->record - loadsForgotten_ < loads_.size())
    loads_[ad->record - loadsForgotten_].filled = !error;
  if (error) {
    ad->phase = Phase::Failed;
    lock.unlock();
    fire(id, [](AdEvents& e) { return e.failedToLoad; }, *error);
    return;
  }
  ad->phase = Phase::Loaded;
  ad->test = test;
  const size_t drawn = std::uniform_int_distribution<size_t>(0, kCreatives.size() - 1)(rng_);
  ad->creative = ad->format == Format::Banner ? bannerCreative(drawn, id) : kCreatives[drawn];
  // Read under the lock, since the loaded handler may destroy the ad. A banner hidden before its
  // answer reports loaded but no impression.
  const bool bannerShown = ad->format == Format::Banner && ad->visible;
  lock.unlock();
  fire(id, [](AdEvents& e) { return e.loaded; });
  if (bannerShown) fire(id, [](AdEvents& e) { return e.impression; });
}

bool AdNetwork::isLoaded(uint64_t id) const {
  std::lock_guard lock(mu_);
  const Ad* ad = find(id);
  return ad && ad->phase == Phase::Loaded;
}

bool AdNetwork::exists(uint64_t id) const {
  std::lock_guard lock(mu_);
  return find(id) != nullptr;
}

void AdNetwork::show(uint64_t id) {
  std::lock_guard lock(mu_);
  Ad* ad = find(id);
  if (!ad) return;
  if (ad->format == Format::Banner) {
    ad->visible = true;
    // Shown again beside a banner that now has its advert: the next one.
    if (ad->phase == Phase::Loaded) {
      const auto at = std::find(kCreatives.begin(), kCreatives.end(), ad->creative);
      ad->creative = bannerCreative(at == kCreatives.end() ? 0 : static_cast<size_t>(at - kCreatives.begin()), id);
    }
    return;
  }
  std::optional<AdError> error;
  // Used is tested first because it also differs from Loaded and would otherwise be reported as
  // NotReady. A Busy refusal leaves the ad Loaded, so it can be shown once the screen is free.
  if (ad->phase == Phase::Used)
    error = AdError{ErrorCode::AlreadyUsed, "this ad was already shown"};
  else if (ad->phase != Phase::Loaded)
    error = AdError{ErrorCode::NotReady, "the ad is not loaded"};
  else if (showing_)
    error = AdError{ErrorCode::Busy, "another full-screen ad is showing"};
  if (error) {
    schedule(0, [this, id, e = *error] { fire(id, [](AdEvents& ev) { return ev.failedToShow; }, e); });
    return;
  }
  startPresentation(id, *ad);
}

// Fills the full-screen slot at once, so a second show() gets Busy, and queues the events timed
// from now_. A rewarded ad opened at 20 earns its reward at 30 and, with autoClose, closes at
// 30.5.
void AdNetwork::startPresentation(uint64_t id, Ad& ad) {
  ad.phase = Phase::Used;
  Showing s;
  s.token = nextShowToken_++;
  s.openedAt = now_;
  s.info.adId = id;
  s.info.format = ad.format;
  s.info.network = ad.network;
  s.info.creative = ad.creative;
  s.info.test = ad.test;
  switch (ad.format) {
    case Format::Interstitial:
      s.info.duration = PlayTimes::kInterstitial;
      s.info.closableAfter = PlayTimes::kInterstitialCloseAfter;
      break;
    case Format::Rewarded:
      s.info.duration = PlayTimes::kRewarded;
      break;
    case Format::RewardedInterstitial:
      s.info.duration = PlayTimes::kRewardedInterstitial;
      break;
    // Only app-open ads get here, as show() returns earlier for banners. closableAfter stays 0, so
    // they can be closed at once, like both rewarded formats.
    default:
      s.info.duration = PlayTimes::kAppOpen;
      break;
  }
  const uint64_t token = s.token;
  const bool rewards = ad.format == Format::Rewarded || ad.format == Format::RewardedInterstitial;
  const double duration = s.info.duration;
  showing_ = std::move(s);
  schedule(0, [this, id] {
    fire(id, [](AdEvents& e) { return e.opening; });
    fire(id, [](AdEvents& e) { return e.impression; });
    fire(id, [](AdEvents& e) { return e.paid; }, int64_t{1500});
  });
  if (rewards)
    schedule(duration, [this, id, token] {
      {
        std::lock_guard lock(mu_);
        if (!showing_ || showing_->token != token) return;  // closed early: no reward
        showing_->info.rewardEarned = true;
      }
      fire(id, [](AdEvents& e) { return e.earnedReward; }, Reward{});
    });
  if (settings_.autoClose)
    schedule(duration + PlayTimes::kViewerLingers,
             [this, token] { finishPresentation(token); });
}

// The autoClose ending. A token that no longer matches means the presentation was already closed
// or destroyed, and a newer one that may be showing must be left alone.
void AdNetwork::finishPresentation(uint64_t token) {
  std::unique_lock lock(mu_);
  if (!showing_ || showing_->token != token) return;
  const Showing s = *showing_;
  showing_.reset();
  if (s.info.inspector) {
    // Taken out before the lock is dropped, so the callback runs once and may open the inspector
    // again.
    auto closed = std::move(inspectorClosed_);
    inspectorClosed_ = nullptr;
    lock.unlock();
    if (closed) closed();
    return;
  }
  lock.unlock();
  fire(s.info.adId, [](AdEvents& e) { return e.closed; });
}

bool AdNetwork::closePresentation() {
  std::lock_guard lock(mu_);
  if (!showing_) return false;
  // The 1e-9 absorbs rounding in the subtraction, so an interstitial opened 3 seconds ago is
  // closable even if the difference comes out just under 3.
  if (now_ - showing_->openedAt + 1e-9 < showing_->info.closableAfter) return false;
  // Off the screen at once; the closed event follows at the next tick. A
  // reward still pending no longer finds its presentation, so an unfinished
  // video pays nothing.
  const Presentation info = showing_->info;
  showing_.reset();
  std::function<void()> inspectorClosed;
  // Taken now rather than at the next tick, by which time a newly opened inspector may have stored
  // its own callback.
  if (info.inspector) inspectorClosed = std::exchange(inspectorClosed_, nullptr);
  schedule(0, [this, info, inspectorClosed] {
    if (info.inspector) {
      if (inspectorClosed) inspectorClosed();
    } else {
      fire(info.adId, [](AdEvents& e) { return e.closed; });
    }
  });
  return true;
}

void AdNetwork::hide(uint64_t id) {
  std::lock_guard lock(mu_);
  if (Ad* ad = find(id); ad && ad->format == Format::Banner) ad->visible = false;
}

// Events still queued for the id find no ad and do nothing. If the ad is on screen its
// presentation goes without a closed event.
void AdNetwork::destroy(uint64_t id) {
  AdEvents old;  // released after unlocking, as in subscribe()
  std::lock_guard lock(mu_);
  if (Ad* ad = find(id)) old = std::move(ad->events);
  ads_.erase(id);
  if (showing_ && showing_->info.adId == id && !showing_->info.inspector) showing_.reset();
}

void AdNetwork::initialize(const std::string& network, std::function<void()> done) {
  std::lock_guard lock(mu_);
  schedule(settings_.initLatency, [this, network, done = std::move(done)] {
    {
      // Set before done runs, so done already sees initialized() as true; the inner scope frees
      // mu_ for that call.
      std::lock_guard l(mu_);
      initialized_[network] = true;
    }
    if (done) done();
  });
}

bool AdNetwork::initialized(const std::string& network) const {
  std::lock_guard lock(mu_);
  auto it = initialized_.find(network);
  return it != initialized_.end() && it->second;
}

void AdNetwork::setRequestConfiguration(RequestConfiguration c) {
  std::lock_guard lock(mu_);
  requestConfig_ = std::move(c);
}

RequestConfiguration AdNetwork::requestConfiguration() const {
  std::lock_guard lock(mu_);
  return requestConfig_;
}

void AdNetwork::setPauseWhileFullScreen(bool on) {
  std::lock_guard lock(mu_);
  pauseWhileFullScreen_ = on;
}

bool AdNetwork::pauseWhileFullScreen() const {
  std::lock_guard lock(mu_);
  return pauseWhileFullScreen_;
}

void AdNetwork::openInspector(std::function<void()> closed) {
  std::lock_guard lock(mu_);
  if (showing_) {
    schedule(0, std::move(closed));  // cannot open over a full-screen ad
    return;
  }
  Showing s;
  s.token = nextShowToken_++;
  s.openedAt = now_;
  s.info.inspector = true;
  s.info.network = "primary";
  s.info.duration = PlayTimes::kInspector;
  const uint64_t token = s.token;
  showing_ = std::move(s);
  inspectorClosed_ = std::move(closed);
  if (settings_.autoClose)
    schedule(PlayTimes::kInspector, [this, token] { finishPresentation(token); });
}

int AdNetwork::subscribeAppState(std::function<void(bool)> fn) {
  std::lock_guard lock(mu_);
  const int token = nextAppStateToken_++;
  appState_[token] = std::move(fn);
  return token;
}

void AdNetwork::unsubscribeAppState(int token) {
  std::lock_guard lock(mu_);
  appState_.erase(token);
}

void AdNetwork::notifyAppState(bool foreground) {
  std::lock_guard lock(mu_);
  schedule(0, [this, foreground] {
    std::vector<std::function<void(bool)>> subs;
    {
      // Subscribers are copied at delivery, not when the state changed, and called unlocked so
      // they may subscribe or unsubscribe. One removed by an earlier handler in the same round is
      // still called.
      std::lock_guard l(mu_);
      for (auto& [t, fn] : appState_) subs.push_back(fn);
    }
    for (auto& fn : subs) fn(foreground);
  });
}

std::optional<Presentation> AdNetwork::presentation() const {
  std::lock_guard lock(mu_);
  if (!showing_) return std::nullopt;
  Presentation p = showing_->info;
  // The stored info does not advance; elapsed is worked out here from the clock of the last tick.
  p.elapsed = now_ - showing_->openedAt;
  return p;
}

// Tries the creatives in turn from drawn, wrapping round: 6 is followed by 7, then 0. The ad's own
// creative does not count as taken. If other banners hold all eight, a repeat is accepted.
std::string AdNetwork::bannerCreative(size_t drawn, uint64_t id) const {
  for (size_t k = 0; k < kCreatives.size(); ++k) {
    const std::string c = kCreatives[(drawn + k) % kCreatives.size()];
    bool taken = false;
    for (auto& [other, ad] : ads_)
      taken = taken || (other != id && ad.format == Format::Banner && ad.phase == Phase::Loaded && ad.visible &&
                        ad.creative == c);
    if (!taken) return c;
  }
  return kCreatives[drawn % kCreatives.size()];
}

std::vector<BannerOnScreen> AdNetwork::bannersOnScreen() const {
  std::lock_guard lock(mu_);
  std::vector<BannerOnScreen> out;
  for (auto& [id, ad] : ads_)
    if (ad.format == Format::Banner && ad.phase == Phase::Loaded && ad.visible)
      out.push_back({id, ad.position, ad.size, ad.network, ad.creative, ad.test});
  return out;
}

bool AdNetwork::clickBanner(uint64_t id) {
  std::lock_guard lock(mu_);
  const Ad* ad = find(id);
  if (!ad || ad->format != Format::Banner || ad->phase != Phase::Loaded || !ad->visible)
    return false;
  schedule(0, [this, id] { fire(id, [](AdEvents& e) { return e.opening; }); });
  return true;
}

std::vector<LoadRecord> AdNetwork::loadLog() const {
  std::lock_guard lock(mu_);
  return {loads_.begin(), loads_.end()};
}

double AdNetwork::now() const {
  std::lock_guard lock(mu_);
  return now_;
}

bool AdNetwork::dueNow() const { return !queue_.empty() && queue_.begin()->first.first <= now_; }

// The entry leaves the queue before mu_ is released, so the handler may schedule more and the
// entry cannot run twice. Standard exceptions stop here, because one escaping the worker thread
// would terminate the program.
bool AdNetwork::runOneDue(std::unique_lock<std::mutex>& lock) {
  if (!dueNow()) return false;
  auto fn = std::move(queue_.begin()->second);
  queue_.erase(queue_.begin());
  lock.unlock();
  try {
    fn();
  } catch (const std::exception& e) {
    spdlog::error("ads: an event handler failed: {}", e.what());
  }
  lock.lock();
  return true;
}

void AdNetwork::workerLoop() {
  std::unique_lock lock(mu_);
  while (!stop_) {
    if (runOneDue(lock)) continue;
    // The queue is drained up to now_: tell tick(), then sleep. The predicate is tested under mu_
    // before sleeping, so a notification sent while a handler ran is not lost.
    deliveredUntil_ = now_;
    delivered_.notify_all();
    wake_.wait(lock, [&] { return stop_ || deliveredUntil_ < now_ || dueNow(); });
  }
  deliveredUntil_ = now_;
  delivered_.notify_all();
}

void AdNetwork::tick(double now) {
  std::unique_lock lock(mu_);
  // An earlier clock value is ignored, so time never runs backwards.
  now_ = std::max(now_, now);
  const double target = now_;
  if (settings_.deliverOnMainThread) {
    // Bounded: a handler can only schedule work after `now_`.
    for (int guard = 0; guard < 100000; ++guard)
      if (!runOneDue(lock)) break;
    deliveredUntil_ = now_;
    return;
  }
  if (!dueNow()) {
    // Nothing due: the worker is idle (the last tick waited for it), so no
    // hand-over is needed.
    deliveredUntil_ = now_;
    return;
  }
  wake_.notify_one();
  if (!delivered_.wait_for(lock, kDeliveryWait, [&] { return stop_ || deliveredUntil_ >= target; }))
    spdlog::warn("ads: the ad network's worker is late delivering events");
}

}  // namespace cb::ads
