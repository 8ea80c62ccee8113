// citybus: the desktop game and its headless runner.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/lib/AppOptions.h"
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
  CLI11_PARSE(app, argc, argv);
  if (*secOpt) opt.seconds = seconds;

  if (!opt.headless) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
      std::cout << "no display found: running headless\n";
    else
      std::cout << "this build has no desktop window yet: running headless\n";
    opt.headless = true;
  }
  return cb::runHeadless(opt, std::cout);
}
