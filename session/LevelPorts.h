#pragma once
// What the level scenes reach in other subsystems without depending on their
// libraries: the ad controller and analytics, and the route statics. Each port is a set of plain functions that the
// owning subsystem installs when it registers (tests install fakes). Every
// port is optional: an empty function means "that subsystem is not here", and
// the callers below treat it as absent (no ad controller, no interstitial
// ready).
#include <functional>
#include <string>

namespace cb {

/// The ad commands, values as the ad controller's AdsType (0..7).
namespace ads_cmd {
inline constexpr int intertitial = 0;
inline constexpr int showMTopBanner = 1;
inline constexpr int showRTopBanner = 2;
inline constexpr int showBigBanner = 3;
inline constexpr int hideMTopBanner = 4;
inline constexpr int hideRTopBanner = 5;
inline constexpr int hideBigBanner = 6;
inline constexpr int reward = 7;
}  // namespace ads_cmd

/// The single ad controller (it survives scene loads) and its analytics calls.
struct AdsPort {
  std::function<bool()> exists;                 ///< the controller's instance is alive
  std::function<void(int)> ShowAds;             ///< AdsType value
  std::function<bool()> IsInterAvailable;       ///< an interstitial is loaded and ready
  std::function<void(const std::string&)> CustomEvent;
  std::function<void(int)> LevelStart, LevelEnd, LevelUp;
};

/// Static state of the route gameplay that a level resets.
struct RoutePort {
  std::function<void()> resetViolations;  ///< RedColScript.voilationCount = 0
  std::function<void(bool)> setPickUp;    ///< BusStop.pickUp
};

struct LevelPorts {
  AdsPort ads;
  RoutePort route;
  /// The ports of this run; installed by each subsystem's register function.
  static LevelPorts& get();
};

}  // namespace cb
