#pragma once
// The level scenes' way to the ad controller and its analytics, without
// depending on the ads library. The ads folder installs the real port when it
// registers; until then (and in a build or test without it) a do-nothing port
// answers: no controller, no interstitial ready, reports and commands dropped.
#include <string>

#include "session/AdsType.h"

namespace cb {

class AdsPort {
 public:
  virtual ~AdsPort() = default;
  /// The single ad controller (it survives scene loads) is alive.
  virtual bool exists() const { return false; }
  virtual void ShowAds(AdsType /*type*/) {}
  /// The top-right banner is showing (or asked for and on its way).
  virtual bool topRightBannerShown() const { return false; }
  /// An interstitial is loaded and ready.
  virtual bool IsInterAvailable() const { return false; }
  virtual void CustomEvent(const std::string& /*event*/) {}
  virtual void LevelStart(int /*level*/) {}
  virtual void LevelEnd(int /*level*/) {}
  virtual void LevelUp(int /*level*/) {}

  /// The installed port, or the do-nothing one.
  static AdsPort& get();
  /// Installs `port` (not owned; it must outlive its use); null puts the
  /// do-nothing port back.
  static void install(AdsPort* port);
};

}  // namespace cb
