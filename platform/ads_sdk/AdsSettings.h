#pragma once
// How the local ad network behaves in this run. The defaults serve every
// request after half a second, so banners, interstitials and rewarded videos
// appear where the game asks for them.
#include <cstdint>

namespace cb::ads {

struct AdsSettings {
  float fillRate = 1.f;         ///< share of load requests that get an ad, 0..1
  float latency = 0.5f;         ///< real seconds from a load request to its answer
  float initLatency = 0.25f;    ///< real seconds the network takes to initialise
  uint64_t seed = 1;            ///< seeds fill decisions and the creatives picked
  bool adsOff = false;          ///< every load fails with "no fill"
  bool testMode = false;        ///< every ad is served as a labelled test ad
  /// A simulated viewer closes full-screen ads after watching them (headless
  /// runs); the desktop overlay turns this off and waits for the close button.
  bool autoClose = true;
  /// Fire ad events inside the frame's tick on the main thread instead of on
  /// the worker thread (tests that want no second thread at all).
  bool deliverOnMainThread = false;
};

/// `base` with CITYBUS_AD_FILL, CITYBUS_AD_LATENCY, CITYBUS_AD_SEED,
/// CITYBUS_ADS_OFF and CITYBUS_ADS_TEST applied. Unreadable values are logged
/// and ignored; the fill rate is clamped to 0..1 and the latency to >= 0.
AdsSettings adsSettingsFromEnvironment(AdsSettings base = {});

/// Clamps out-of-range values (fill rate outside 0..1, negative latencies).
AdsSettings sanitized(AdsSettings s);

}  // namespace cb::ads
