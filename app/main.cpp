// citybus: the desktop game and its headless runner.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/lib/AppOptions.h"
#include "app/lib/DesktopRunner.h"
#include "app/lib/HeadlessRunner.h"

int main(int argc, char** argv) {
  cb::AppOptions opt;
  CLI::App app{"citybus - drive the city bus: pick up passengers, mind the lights, earn coins"};
  app.add_flag("--headless", opt.headless, "run without a window, as fast as the machine allows");
  double seconds = 0;
  auto* secOpt = app.add_option("--seconds", seconds, "stop after this many simulated seconds")
                     ->check(CLI::PositiveNumber);
  app.add_option("--scene", opt.scene, "start in this scene instead of the splash");
  app.add_option("--data-dir", opt.dataDir, "folder for saved settings and the log");
  app.add_option("--assets", opt.assetsDir, "folder holding scenes, prefabs and sounds");
  app.add_option("--seed", opt.seed, "seed of every random choice (same seed, same run)");
  app.add_flag("--verbose", opt.verbose, "log everything to stderr");
  opt.ads = cb::ads::adsSettingsFromEnvironment();  // flags below override the environment
  opt.analytics = cb::analytics::analyticsSettingsFromEnvironment();
  app.add_option("--ad-fill", opt.ads.fillRate, "share of ad requests that get an ad (0..1)");
  app.add_option("--ad-latency", opt.ads.latency, "seconds an ad takes to load");
  app.add_option("--ad-seed", opt.ads.seed, "seed of the ad network's fills and creatives");
  app.add_flag("--ads-off", opt.ads.adsOff, "serve no ads at all");
  app.add_flag("--ads-test", opt.ads.testMode, "serve every ad as a labelled test ad");
  app.add_flag_callback("--analytics-off", [&] {
    opt.analytics.status = cb::analytics::DependencyStatus::UnavailableDisabled;
  }, "analytics reports itself unavailable: no events are written");
  app.add_option("--screenshot", opt.screenshot, "desktop: save the frame after --seconds as this PNG and quit");
  CLI11_PARSE(app, argc, argv);
  if (*secOpt) opt.seconds = seconds;

  if (!opt.headless) {
    std::string whyNot;
    opt.ads.autoClose = false;  // on the desktop the player closes full-screen ads
    if (auto code = cb::runDesktop(opt, std::cout, whyNot)) return *code;
    opt.ads.autoClose = true;
    std::cout << whyNot << ": running headless\n";
    opt.headless = true;
  }
  return cb::runHeadless(opt, std::cout);
}
