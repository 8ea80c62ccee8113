#pragma once
// The ad objects of the local network. Each owns one ad of the network and
// destroys it when it goes. Callbacks run on the SDK's worker thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk/AdTypes.h"

namespace cb::ads {

class AdNetwork;

class AdHandle {
 public:
  AdHandle(const AdHandle&) = delete;
  AdHandle& operator=(const AdHandle&) = delete;
  virtual ~AdHandle();
  /// Replaces the ad's event callbacks.
  void subscribe(AdEvents events);
  uint64_t id() const { return id_; }
  /// Gone from the network (destroyed, or the network was replaced).
  bool destroyed() const;
  void Destroy();

 protected:
  AdHandle(Format f, const std::string& unit, const std::string& network, AdSize size,
           AdPosition position);
  std::shared_ptr<AdNetwork> net() const { return net_.lock(); }
  /// Hands `events` to the network without replacing the ones kept here.
  void push(AdEvents events);
  AdEvents events_;  // what subscribe() was last given

 private:
  std::weak_ptr<AdNetwork> net_;
  uint64_t id_ = 0;
};

class BannerView : public AdHandle {
 public:
  BannerView(const std::string& unit, AdSize size, AdPosition position);
  /// A loaded banner is displayed unless it was hidden.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  AdSize size_;
  AdPosition position_;
};

class InterstitialAd : public AdHandle {
 public:
  explicit InterstitialAd(const std::string& unit, const std::string& network = "primary");
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  void Show();
};

class RewardedAd : public AdHandle {
 public:
  explicit RewardedAd(const std::string& unit, const std::string& network = "primary");
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  /// Fails to show (an event) unless loaded and not yet shown.
  void Show();
};

class RewardedInterstitialAd : public AdHandle {
 public:
  using LoadCallback =
      std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;
  /// `done` gets the loaded ad, or null and the error.
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
  /// `onReward` runs (worker thread) when the ad was watched to its end.
  void Show(std::function<void(const Reward&)> onReward);

  explicit RewardedInterstitialAd(const std::string& unit);
};

class AppOpenAd : public AdHandle {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
  static void Load(const std::string& unit, ScreenOrientation orientation,
                   const AdRequest& request, LoadCallback done);
  void Show();
  ScreenOrientation orientation() const { return orientation_; }

  AppOpenAd(const std::string& unit, ScreenOrientation orientation);

 private:
  ScreenOrientation orientation_;
};

}  // namespace cb::ads
