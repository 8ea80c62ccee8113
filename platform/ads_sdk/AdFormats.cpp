/*
 * Each ad object holds a network-issued id and a weak reference to the network, and its calls
 * forward that id. Once the network is gone they do nothing, and IsLoaded answers false. The two
 * static Load functions instead build a shared ad and hand it to loadOnce, which passes it to the
 * caller's callback when loading ends.
 */
#include "platform/ads_sdk/AdFormats.h"

#include "platform/ads_sdk/MobileAds.h"

namespace cb::ads {

AdHandle::AdHandle(Format f, const std::string& unit, const std::string& network, AdSize size,
                   AdPosition position) {
  // A network must already exist here, since it issues the id; only a weak reference is kept, so
  // an ad does not prolong the network's life.
  auto n = MobileAds::shared();
  net_ = n;
  id_ = n->create(f, unit, network, size, position);
}

AdHandle::~AdHandle() { Destroy(); }

// The id is kept afterwards, so the destructor sends the same id again after an explicit
// Destroy().
void AdHandle::Destroy() {
  if (auto n = net()) n->destroy(id_);
}

bool AdHandle::destroyed() const {
  auto n = net();
  return !n || !n->exists(id_);
}

void AdHandle::subscribe(AdEvents events) {
  // Copied before the move below, because RewardedInterstitialAd::Show builds its callbacks on
  // this kept set.
  events_ = events;
  push(std::move(events));
}

void AdHandle::push(AdEvents events) {
  if (auto n = net()) n->subscribe(id_, std::move(events));
}

BannerView::BannerView(const std::string& unit, AdSize size, AdPosition position)
    : AdHandle(Format::Banner, unit, "primary", size, position), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest& r) {
  if (auto n = net()) n->load(id(), r);
}
void BannerView::Show() {
  if (auto n = net()) n->show(id());
}
void BannerView::Hide() {
  if (auto n = net()) n->hide(id());
}

InterstitialAd::InterstitialAd(const std::string& unit, const std::string& network)
    : AdHandle(Format::Interstitial, unit, network, kBannerSize, AdPosition::Center) {}

void InterstitialAd::LoadAd(const AdRequest& r) {
  if (auto n = net()) n->load(id(), r);
}
bool InterstitialAd::IsLoaded() const {
  auto n = net();
  return n && n->isLoaded(id());
}
void InterstitialAd::Show() {
  if (auto n = net()) n->show(id());
}

RewardedAd::RewardedAd(const std::string& unit, const std::string& network)
    : AdHandle(Format::Rewarded, unit, network, kBannerSize, AdPosition::Center) {}

void RewardedAd::LoadAd(const AdRequest& r) {
  if (auto n = net()) n->load(id(), r);
}
bool RewardedAd::IsLoaded() const {
  auto n = net();
  return n && n->isLoaded(id());
}
void RewardedAd::Show() {
  if (auto n = net()) n->show(id());
}

namespace {
// Loads `ad` and answers `done` once; the pending load keeps the ad alive.
template <class T, class Done>
void loadOnce(std::shared_ptr<T> ad, const AdRequest& request, Done done, AdNetwork& n) {
  AdEvents e;
  const uint64_t id = ad->id();
  // Weak, because the network stores these callbacks and a strong reference would make it own
  // itself.
  std::weak_ptr<AdNetwork> wn = MobileAds::shared();
  auto finish = [id, wn](auto&&...) {
    if (auto net = wn.lock()) net->subscribe(id, {});  // drops the ad's self-reference
  };
  // Clearing comes before done, so events that done subscribes on the ad are not wiped.
  e.loaded = [ad, done, finish] {
    finish();
    done(ad, std::nullopt);
  };
  e.failedToLoad = [done, finish](const AdError& err) {
    finish();
    done(nullptr, err);
  };
  // Subscribed before loading starts, so that an immediate result still finds its callbacks.
  n.subscribe(id, std::move(e));
  n.load(id, request);
}
}  // namespace

RewardedInterstitialAd::RewardedInterstitialAd(const std::string& unit)
    : AdHandle(Format::RewardedInterstitial, unit, "primary", kBannerSize, AdPosition::Center) {}

void RewardedInterstitialAd::Load(const std::string& unit, const AdRequest& request,
                                  LoadCallback done) {
  auto ad = std::make_shared<RewardedInterstitialAd>(unit);
  loadOnce(ad, request, std::move(done), MobileAds::network());
}

// The wrapper goes to the network through push and is not kept in events_, so wrappers do not pile
// up: Show(A) and then Show(B) leaves the subscribed reward callback followed by B, without A.
void RewardedInterstitialAd::Show(std::function<void(const Reward&)> onReward) {
  AdEvents e = events_;
  auto user = e.earnedReward;
  e.earnedReward = [user, onReward](const Reward& r) {
    if (user) user(r);
    if (onReward) onReward(r);
  };
  push(std::move(e));
  if (auto n = net()) n->show(id());
}

AppOpenAd::AppOpenAd(const std::string& unit, ScreenOrientation orientation)
    : AdHandle(Format::AppOpen, unit, "primary", kBannerSize, AdPosition::Center),
      orientation_(orientation) {}

void AppOpenAd::Load(const std::string& unit, ScreenOrientation orientation,
                     const AdRequest& request, LoadCallback done) {
  auto ad = std::make_shared<AppOpenAd>(unit, orientation);
  loadOnce(ad, request, std::move(done), MobileAds::network());
}

void AppOpenAd::Show() {
  if (auto n = net()) n->show(id());
}

}  // namespace cb::ads
