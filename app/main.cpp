// citybus: the desktop game and its headless runner.
#include <iostream>

#include "app/lib/AppOptions.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/CommandLine.h"
#include "app/lib/DesktopRunner.h"
#include "app/lib/HeadlessRunner.h"
#include "app/lib/ReplayPlayer.h"
#include "app/lib/RunOutput.h"
#include "app/lib/SaveTransfer.h"
#include "app/lib/Services.h"
#include "session/GameManager.h"
#include "session/Scenes.h"

// Parses the options and takes one of three routes: a save transfer, a replay, or a game run. The
// last two try the window first unless headless was asked for, and go on without one when
// runDesktop returns no exit code.
int main(int argc, char** argv) {
  cb::AppOptions opt;
  if (auto code = cb::parseCommandLine(argc, argv, opt, std::cout, std::cerr)) return *code;
  if (!opt.exportSave.empty() || !opt.importSave.empty()) {
    std::string busy;
    // The transfer works on the store installed in Prefs, so the services have to be up before
    // either direction starts.
    auto services = cb::startServices(opt, &busy);
    if (!services) {
      std::cerr << "citybus: " << busy << "\n";
      return cb::kDataDirInUse;
    }
    cb::printStoreReport(services->storeReport, std::cout);
    // With both paths set, the export is the one carried out.
    const bool out = !opt.exportSave.empty();
    const auto& file = out ? opt.exportSave : opt.importSave;
    if (std::string why = out ? cb::exportSave(file) : cb::importSave(file); !why.empty()) {
      std::cerr << "citybus: " << (out ? "--export-save " : "--import-save ") << file.string() << ": " << why << "\n";
      return 2;
    }
    std::cout << (out ? "save written to " : "save brought in from ") << file.string() << "\n";
    return 0;
  }
  if (!opt.replay.empty()) {
    std::string error;
    const auto replay = cb::loadReplayForRun(opt, opt.assetsDir, error);
    if (!replay) {
      std::cerr << error << "\n";
      return 2;
    }
    if (!opt.headless) {
      std::string whyNot;
      if (auto code = cb::runDesktop(opt, std::cout, whyNot, &*replay)) return *code;
      // A screenshot that was asked for ends the run with code 2 here instead of falling back to a
      // headless replay.
      if (!opt.screenshot.empty()) {
        std::cerr << "citybus: --screenshot: " << whyNot << "\n";
        return 2;
      }
      std::cout << whyNot << ": running headless\n";
    }
    return cb::runReplayHeadless(opt, *replay, std::cout);
  }
  // Launched with no flags where no display exists: the autopilot's demo.
  const bool plainLaunch = !opt.headless && !opt.autopilot && opt.scene.empty() && !opt.seconds && !opt.level &&
                           !opt.parking && !opt.event && !opt.tutorial;
  // Turns the options into a starting scene and a selected level. The order of the tests sets the
  // precedence, for example event before tutorial before parking. It reads opt by reference, so a
  // second call after opt has changed can take another branch.
  const auto startCareer = [&] {
    if (opt.autopilot && opt.parking) {
      cb::selectParkingLevel(opt.levelFirst);  // the menu walk picks the course
      return;
    }
    if (opt.event && !opt.autopilot) {
      opt.scene = cb::scenes::Event;
      return;
    }
    if (opt.tutorial && !opt.autopilot) {
      opt.scene = cb::scenes::Career;
      cb::selectTutorial();
      return;
    }
    if (opt.autopilot) {
      // From the splash (which brings the ad controller) through the menu.
      cb::selectCareerLevel(opt.levelFirst);
      return;
    }
    if (opt.parking) {
      opt.scene = cb::scenes::Parking;
      cb::selectParkingLevel(*opt.parking);
      return;
    }
    // Without a level nothing is selected, and opt.scene keeps what the command line gave it.
    if (!opt.level) return;
    opt.scene = cb::scenes::Career;
    cb::selectCareerLevel(*opt.level);
    cb::GameManager::Instance().isVRmode = opt.viewer;
  };
  startCareer();

  if (!opt.headless) {
    std::string whyNot;
    // On the desktop the player closes full-screen ads; the autopilot leaves them to close themselves.
    opt.ads.autoClose = opt.autopilot;
    if (opt.autopilot) cb::installAutopilot(opt, std::cout);
    if (auto code = cb::runDesktop(opt, std::cout, whyNot)) return *code;
    // Reached when no window run took place; the autopilot installed for it is taken out before
    // the headless run starts.
    cb::uninstallAutopilot();
    if (!opt.screenshot.empty()) {
      std::cerr << "citybus: --screenshot: " << whyNot << "\n";
      return 2;
    }
    // No player can close an ad in a headless run, so ads have to close themselves.
    opt.ads.autoClose = true;
    std::cout << whyNot << ": running headless\n";
    opt.headless = true;
    // plainLaunch was worked out before headless was set above, so it still describes the command
    // line. Calling startCareer() again now takes the autopilot branch and selects levelFirst.
    if (plainLaunch) {
      opt.autopilot = true;
      std::cout << "the autopilot plays career levels 0-2\n";
      startCareer();
    }
  }
  if (opt.autopilot) return cb::runAutopilotHeadless(opt, std::cout).exitCode;
  return cb::runHeadless(opt, std::cout);
}
