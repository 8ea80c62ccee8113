#pragma once
// What the command line asks the game to do.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace cb {

struct AppOptions {
  bool headless = false;             ///< no window; a fixed frame time drives both clocks
  std::optional<double> seconds;     ///< stop after this much simulated (real) time
  std::string scene;                 ///< start here instead of the splash
  std::filesystem::path dataDir;     ///< empty: the default data folder
  std::filesystem::path assetsDir;   ///< empty: the built-in assets folder
  uint64_t seed = 1;                 ///< seeds every random choice of the run
  double frameTime = 1.0 / 60.0;     ///< seconds per headless frame
  bool verbose = false;              ///< log everything to stderr, not just warnings
};

}  // namespace cb
