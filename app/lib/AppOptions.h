#pragma once
// What the command line asks the game to do.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads_sdk/AdsSettings.h"
#include "platform/analytics_sdk/Analytics.h"

namespace cb {

/// A key held by a screenshot run between two simulated times.
struct ScriptedInput {
  std::string key;          ///< SDL key name ("Right", "Space", "C")
  double from = 0, to = 0;  ///< seconds: held from..to
};

struct AppOptions {
  bool headless = false;             ///< no window; a fixed frame time drives both clocks
  std::optional<double> seconds;     ///< stop after this much simulated (real) time
  std::string scene;                 ///< start here instead of the splash
  std::filesystem::path dataDir;     ///< empty: the default data folder
  std::filesystem::path assetsDir;   ///< empty: the built-in assets folder
  uint64_t seed = 1;                 ///< seeds every random choice of the run
  double frameTime = 1.0 / 60.0;     ///< seconds per headless frame
  std::filesystem::path audioCapture;  ///< write the run's mix here (WAV) when it ends
  std::filesystem::path screenshot;  ///< desktop: write the frame after --seconds here (PNG) and quit
  bool verbose = false;              ///< log everything to stderr, not just warnings
  ads::AdsSettings ads;              ///< the local ad network: fill, latency, seed, ads off, test mode
  analytics::AnalyticsSettings analytics;  ///< readiness status; events go to the data folder
  std::optional<int> parking;        ///< start straight in "BusParkingMode" at this parking level (0-based)
  bool event = false;                ///< the event route: straight in "BusGamePlayEvent", or with --autopilot from the menu
  bool tutorial = false;             ///< the tutorial: straight in it, or with --autopilot from the menu's TUTORIAL card
  std::optional<int> level;          ///< start straight in "Environment" at this career level (0-based)
  bool autopilot = false;            ///< the autopilot plays career levels levelFirst..levelLast
  int levelFirst = 0;                ///< --levels A-B, 0-based, inclusive
  int levelLast = 2;
  int redLightsToRun = 0;            ///< autopilot: red lights to cross on purpose (penalty checks)
  bool viewer = false;               ///< --level in viewer mode: driven by a game pad or a remote controller
  /// Desktop: taps on buttons by scene path at a run time (--tap PATH@SECONDS), in time order.
  std::vector<std::pair<std::string, double>> taps;
  bool realtime = false;             ///< headless: frames keep pace with the wall clock
  std::vector<ScriptedInput> script;  ///< --press: keys held by a screenshot run
  std::filesystem::path replay;      ///< play this recorded replay back instead of a new run
  std::filesystem::path exportSave;  ///< write the save to this file and stop
  std::filesystem::path importSave;  ///< bring the save in this file in and stop
};

}  // namespace cb
