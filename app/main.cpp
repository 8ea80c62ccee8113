// citybus: the desktop game and its headless runner.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/lib/AppOptions.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/DesktopRunner.h"
#include "app/lib/HeadlessRunner.h"
#include "session/Scenes.h"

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
  std::string levels;
  int level = 0;
  app.add_flag("--autopilot", opt.autopilot, "the autopilot plays the career levels of --levels");
  app.add_option("--levels", levels, "autopilot: career levels A-B to play (0-based, default 0-2)");
  auto* levelOpt = app.add_option("--level", level, "start straight in career level N (0-based)")
                       ->check(CLI::NonNegativeNumber);
  app.add_option("--run-red-lights", opt.redLightsToRun, "autopilot: cross this many red lights on purpose");
  CLI11_PARSE(app, argc, argv);
  if (*secOpt) opt.seconds = seconds;
  if (*levelOpt) opt.level = level;
  if (!levels.empty() && std::sscanf(levels.c_str(), "%d-%d", &opt.levelFirst, &opt.levelLast) != 2)
    opt.levelFirst = opt.levelLast = std::atoi(levels.c_str());
  if (opt.levelFirst < 0 || opt.levelLast < opt.levelFirst) {
    std::cerr << "--levels: expected A-B with 0 <= A <= B\n";
    return 106;
  }
  // Launched with no flags where no display exists: the autopilot's demo.
  const bool plainLaunch = !opt.headless && !opt.autopilot && opt.scene.empty() && !opt.seconds && !opt.level;
  const auto startCareer = [&] {
    if (opt.autopilot) {
      // From the splash (which brings the ad controller) through the menu.
      cb::selectCareerLevel(opt.levelFirst);
      return;
    }
    if (!opt.level) return;
    opt.scene = cb::scenes::Career;
    cb::selectCareerLevel(*opt.level);
  };
  startCareer();

  if (!opt.headless) {
    std::string whyNot;
    // On the desktop the player closes full-screen ads; the autopilot leaves them to close themselves.
    opt.ads.autoClose = opt.autopilot;
    if (opt.autopilot) cb::installAutopilot(opt, std::cout);
    if (auto code = cb::runDesktop(opt, std::cout, whyNot)) return *code;
    cb::uninstallAutopilot();
    opt.ads.autoClose = true;
    std::cout << whyNot << ": running headless\n";
    opt.headless = true;
    if (plainLaunch) {
      opt.autopilot = true;
      std::cout << "the autopilot plays career levels 0-2\n";
      startCareer();
    }
  }
  if (opt.autopilot) return cb::runAutopilotHeadless(opt, std::cout).exitCode;
  return cb::runHeadless(opt, std::cout);
}
