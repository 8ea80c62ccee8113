// soak: the autopilot plays many levels in one run of the game, headless,
// career, parking and event route mixed, and the resident memory is written
// after every level. Meant to run under AddressSanitizer + UBSan or
// ThreadSanitizer (scripts/soak builds both): the sanitizer's report is the
// finding, the memory figures the other.
//
//   soak [--levels N] [--seed N] [--data-dir DIR] [--viewer-every N]
//
// The mix repeats every ten levels: career, career, parking, career, career,
// parking, career, career, parking, event route; career levels go round
// 0..14, parking courses 0..4. After every tenth level (--viewer-every) a short viewer-mode
// leg runs, driven over UDP on loopback by a controller thread of this
// program, so the link's receive thread runs in the mix; every menu visit
// fetches the daily reward's date from an HTTP server of this program on
// 127.0.0.1, and the ad network's worker serves the ads. Exit code 0 when
// every level completed and the memory at the last level is within 5 % of
// the memory at level 10. Beside the resident memory each line has the heap
// in use: when the first creeps and the second does not, the creep is the
// allocator's free space (fragmentation), not something the game keeps.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/lib/AppOptions.h"
#include "app/lib/Autopilot.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/FirstScene.h"
#include "app/lib/Registration.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "platform/core/Application.h"
#include "platform/core/Config.h"
#include "platform/core/Engine.h"
#include "platform/net/UdpSocket.h"
#include "remote/NetworkHandler.h"
#include "remote/RemoteLinkSettings.h"
#include "session/GameManager.h"
#include "session/Scenes.h"
#include "tests/stress/StressSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using namespace cb;

enum class Kind { Career, Parking, Event };

Kind kindOf(int i) {
  const int k = i % 10;
  if (k == 9) return Kind::Event;
  if (k == 2 || k == 5 || k == 8) return Kind::Parking;
  return Kind::Career;
}

const char* name(Kind k) { return k == Kind::Career ? "career" : k == Kind::Parking ? "parking" : "event"; }

// Plays one level with a fresh autopilot from the splash; true when completed.
bool playLevel(Engine& engine, Services& services, Kind kind, int index, const AppOptions& opt, double& seconds) {
  AutopilotConfig cfg;
  cfg.firstLevel = cfg.lastLevel = kind == Kind::Event ? 0 : index;
  cfg.parking = kind == Kind::Parking;
  cfg.event = kind == Kind::Event;
  cfg.quitWhenDone = false;
  std::ostringstream quiet;
  Autopilot pilot(cfg, &quiet);
  engine.addSystem(&pilot);
  if (kind == Kind::Parking)
    selectParkingLevel(index);
  else
    selectCareerLevel(kind == Kind::Event ? 0 : index);
  const double t0 = engine.clock().unscaledTime;
  bool ok = loadFirstScene(engine, scenes::Splash).empty();
  const auto maxFrames = static_cast<int64_t>((cfg.attemptLimit + 60.0) * cfg.attemptsPerLevel / opt.frameTime);
  for (int64_t f = 0; ok && !pilot.done() && f < maxFrames; ++f) {
    if (!engine.scenes().failedLoad().empty()) ok = false;
    engine.step(opt.frameTime);
    services.tick(engine.clock().frameCount);
  }
  seconds = engine.clock().unscaledTime - t0;
  engine.removeSystem(&pilot);
  return ok && pilot.done() && pilot.succeeded();
}

// A viewer-mode leg of career level 0: the controller thread links and
// drives; the player unlinks at its end. True when the controller linked.
bool viewerLeg(Engine& engine, Services& services, const AppOptions& opt, stress::Controller& controller) {
  selectCareerLevel(0);
  GameManager::Instance().isVRmode = true;
  if (!loadFirstScene(engine, scenes::Career).empty()) return false;
  bool linked = false;
  for (int f = 0; f < 600; ++f) {  // 10 s of game, paced so the controller keeps up
    engine.step(opt.frameTime);
    services.tick(engine.clock().frameCount);
    if (NetworkHandler* h = NetworkHandler::instance.get(); h && h->connected_) linked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (NetworkHandler* h = NetworkHandler::instance.get()) h->PressDisconnect();
  GameManager::Instance().isVRmode = false;
  engine.step(opt.frameTime);
  (void)controller;
  return linked;
}

}  // namespace

int main(int argc, char** argv) {
  int levels = 1000;
  int viewerEvery = 10;
  AppOptions opt;
  opt.headless = true;
  opt.ads.autoClose = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--levels") levels = std::atoi(argv[i + 1]);
    else if (a == "--seed") opt.seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (a == "--data-dir") opt.dataDir = argv[i + 1];
    else if (a == "--viewer-every") viewerEvery = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::cerr << "usage: soak [--levels N] [--seed N] [--data-dir DIR] [--viewer-every N]\n";
      return 2;
    }
  }
  if (levels < 1 || levels > 100000) {
    std::cerr << "soak: --levels: 1 to 100000\n";
    return 2;
  }
  if (opt.dataDir.empty()) opt.dataDir = std::filesystem::temp_directory_path() / fmt::format("citybus-soak-{}", ::getpid());
  std::filesystem::remove_all(opt.dataDir);

  registerAllTypes();
  Application::resetQuit();
  auto services = startServices(opt);
  if (!services) return 5;
  // The daily reward dates its calendar from this server at every menu visit.
  test::LocalHttpServer http;
  http.answerWithDate("Wed, 07 Jan 2026 10:00:00 GMT");
  GameConfig config = gameConfig();
  config.dailyRewardUrl = http.url();
  setGameConfig(config);
  stress::Controller controller;
  if (!stress::linkOnLoopback(controller, "soak")) return 2;

  Engine engine(EngineConfig{opt.assetsDir});
  runWithoutWindow(engine);
  std::cout << fmt::format("soak: {} levels, seed {}, daily date from {}, link on 127.0.0.1:{}\n", levels, opt.seed,
                           http.url(), controller.port());
  int careers = 0, parkings = 0, events = 0, completed = 0, viewerLegs = 0, viewerLinked = 0;
  double rss10 = 0, rssLast = 0, heap10 = 0, heapLast = 0;
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < levels; ++i) {
    const Kind kind = kindOf(i);
    const int index = kind == Kind::Career ? careers++ % 15 : kind == Kind::Parking ? parkings++ % 5 : (events++, 0);
    double seconds = 0;
    const bool ok = playLevel(engine, *services, kind, index, opt, seconds);
    completed += ok;
    const double rss = stress::residentMegabytes();
    const double heap = stress::heapInUseMegabytes();
    if (i + 1 == 10) {
      rss10 = rss;
      heap10 = heap;
    }
    rssLast = rss;
    heapLast = heap;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::cout << fmt::format(
        "soak: level {}/{} {} {}: {} in {:.1f} s of game, rss {:.1f} MB, heap in use {:.3f} MB, {:.0f} s so far\n", i + 1,
        levels, name(kind), index, ok ? "completed" : "NOT completed", seconds, rss, heap, wall);
    std::cout.flush();
    if ((i + 1) % viewerEvery == 0) {
      ++viewerLegs;
      const bool linked = viewerLeg(engine, *services, opt, controller);
      viewerLinked += linked;
      std::cout << fmt::format("soak: viewer leg {}: controller {}, {} datagrams sent, rss {:.1f} MB\n", viewerLegs,
                               linked ? "linked and drove" : "did NOT link", controller.sent(),
                               stress::residentMegabytes());
    }
  }
  engine.applicationQuit();
  controller.stop();
  std::cout << fmt::format(
      "soak: {} levels ({} career, {} parking, {} event), {} completed; {} viewer legs, {} linked; "
      "{} daily-date requests served\n",
      levels, careers, parkings, events, completed, viewerLegs, viewerLinked, http.requests());
  bool flat = true;
  if (levels >= 10) {
    const double growth = rss10 > 0 ? (rssLast - rss10) / rss10 * 100.0 : 0.0;
    flat = growth <= 5.0;
    std::cout << fmt::format("soak: rss at level 10 {:.1f} MB, at level {} {:.1f} MB ({:+.1f} %)\n", rss10, levels,
                             rssLast, growth);
    std::cout << fmt::format("soak: heap in use at level 10 {:.3f} MB, at level {} {:.3f} MB ({:+.0f} KB)\n", heap10,
                             levels, heapLast, (heapLast - heap10) * 1024.0);
  }
  std::filesystem::remove_all(opt.dataDir);
  return completed == levels && viewerLinked == viewerLegs && flat ? 0 : 1;
}
