// udpflood: a career level in viewer mode, driven over UDP on loopback by a
// controller on 127.0.0.2, first quiet and then while strangers on
// 127.0.0.3-127.0.0.10 flood the link's port ("Connect", pedals, non-finite
// steering, garbage, empty and oversized datagrams). Frames keep real time
// (60 a second). It prints, for the quiet and the flood phase: frame time
// (the engine's step, wall clock and the main thread's CPU time) p50/p99/max,
// resident memory at the phase's start and
// end, the frames the link was not held by the controller, how far the
// steering the game drove lagged behind what the controller sent, and the
// bus's travel; exit code 0 when memory grew less than 1 MB during the flood,
// the flood's frame time p99 is within 10 % of the quiet one, no stranger
// ever held the link and the controller kept driving (its steering lagged
// at most 10 datagrams and at least 90 % of it was driven).
//
//   udpflood [--seconds S (60)] [--rate DATAGRAMS_PER_S (100000)] [--level N (0)]
//
// Every loop is bounded: the flood threads stop at the phase's end and by
// their own deadline.
#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/lib/AppOptions.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/FirstScene.h"
#include "app/lib/Registration.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "remote/CarHandler.h"
#include "remote/NetworkHandler.h"
#include "remote/RemoteLinkSettings.h"
#include "remote/UdpReceiver.h"
#include "session/GameManager.h"
#include "session/Scenes.h"
#include "tests/stress/StressSupport.h"

namespace {

using namespace cb;
using SteadyClock = std::chrono::steady_clock;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Phase {
  std::vector<double> frameMs;   ///< wall time of each step
  std::vector<double> frameCpuMs;  ///< the main thread's CPU time of each step
  double rssStart = 0, rssEnd = 0;
  int framesNotHeld = 0;
  uint64_t maxLag = 0;        ///< steering datagrams sent but not yet driven, at worst
  double travel = 0;          ///< metres the bus moved
  uint64_t steeringSent = 0;  ///< by the controller during the phase
  uint64_t steeringDriven = 0;  ///< of them, the ones the game drove (a new value seen)
  uint64_t floodSent = 0;
  double seconds = 0;
  static double percentile(const std::vector<double>& of, double p) {
    if (of.empty()) return 0;
    std::vector<double> v = of;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
  }
};

// Strangers: each of four threads sends from its own two addresses, `rate`
// datagrams a second in 1 ms batches (catching up after a wait for a core),
// until told to stop or its deadline.
void flood(int id, double rate, uint16_t port, SteadyClock::time_point deadline, const std::atomic<bool>& stop,
           std::atomic<uint64_t>& sent) {
  std::vector<net::UdpSocket> from;
  for (int k = 0; k < 2; ++k) {
    net::UdpSocket s = net::UdpSocket::open();
    if (s.bind({*net::parseIpv4(fmt::format("127.0.0.{}", 3 + id * 2 + k)), 0})) from.push_back(std::move(s));
  }
  if (from.empty()) return;
  const float nan = NAN;
  const uint32_t u = std::bit_cast<uint32_t>(nan);
  const std::vector<std::vector<uint8_t>> words = {
      {'C', 'o', 'n', 'n', 'e', 'c', 't'}, {1, 1}, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)},
      std::vector<uint8_t>(300, 0xab),     {},     std::vector<uint8_t>(600, 0xcd),
      {'D', 'i', 's', 'c', 'o', 'n', 'n', 'e', 'c', 't'}};
  const net::Endpoint game{*net::parseIpv4("127.0.0.1"), port};
  const double perMs = rate / 1000.0;
  double owed = 0;
  uint64_t n = 0;
  auto next = SteadyClock::now();
  while (!stop.load() && SteadyClock::now() < deadline) {
    owed += perMs;
    for (; owed >= 1.0; owed -= 1.0, ++n)
      if (from[n % from.size()].sendTo(game, words[n % words.size()])) sent.fetch_add(1, std::memory_order_relaxed);
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60, rate = 100000;
  int level = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--rate") rate = std::atof(argv[i + 1]);
    else if (a == "--level") level = std::atoi(argv[i + 1]);
    else {
      std::cerr << "usage: udpflood [--seconds S] [--rate DATAGRAMS_PER_S] [--level N]\n";
      return 2;
    }
  }
  if (!(seconds >= 1 && seconds <= 3600) || !(rate >= 0 && rate <= 1e7) || level < 0 || level > 14) {
    std::cerr << "udpflood: --seconds 1..3600, --rate 0..1e7, --level 0..14\n";
    return 2;
  }
  AppOptions opt;
  opt.headless = true;
  opt.ads.autoClose = true;
  opt.dataDir = std::filesystem::temp_directory_path() / fmt::format("citybus-udpflood-{}", ::getpid());
  std::filesystem::remove_all(opt.dataDir);
  registerAllTypes();
  Application::resetQuit();
  auto services = startServices(opt);
  if (!services) return 5;
  stress::Controller controller;
  if (!stress::linkOnLoopback(controller, "udpflood")) return 2;

  Engine engine(EngineConfig{opt.assetsDir});
  runWithoutWindow(engine);
  selectCareerLevel(level);
  GameManager::Instance().isVRmode = true;
  if (std::string err = loadFirstScene(engine, scenes::Career); !err.empty()) {
    std::cerr << "udpflood: " << err << "\n";
    return 2;
  }
  const double dt = 1.0 / 60.0;
  auto next = SteadyClock::now();
  auto pace = [&] {
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  };
  // Until the controller holds the link (bounded: 5 s).
  for (int f = 0; f < 300 && !(NetworkHandler::instance && NetworkHandler::instance->connected_); ++f) {
    engine.step(dt);
    pace();
  }
  NetworkHandler* handler = NetworkHandler::instance.get();
  if (!handler || !handler->connected_) {
    std::cerr << "udpflood: the controller did not link\n";
    return 1;
  }
  const std::string holder = handler->client_ip;
  std::cout << fmt::format("udpflood: level {} in viewer mode, linked to {} on port {}; {} s quiet, then {} s at {:.0f} "
                           "datagrams/s from 8 strangers\n",
                           level, holder, controller.port(), seconds, seconds, rate);

  auto runPhase = [&](Phase& ph, bool flooding) {
    // Each phase plays the level from its start (the link survives the load).
    if (std::string err = loadFirstScene(engine, scenes::Career); !err.empty()) std::cerr << "udpflood: " << err << "\n";
    for (int f = 0; f < 120; ++f) {
      engine.step(dt);
      pace();
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> floodSent{0};
    std::vector<std::thread> threads;
    const auto t0 = SteadyClock::now();
    if (flooding)
      for (int id = 0; id < 4; ++id)
        threads.emplace_back(flood, id, rate / 4, controller.port(), t0 + std::chrono::duration_cast<SteadyClock::duration>(
                                                                              std::chrono::duration<double>(seconds + 5)),
                             std::cref(stop), std::ref(floodSent));
    ph.rssStart = stress::residentMegabytes();
    const uint64_t steer0 = controller.steeringSent();
    uint64_t lastSeen = ~uint64_t{0};
    Vec3 last = CarSettings::activePlayerVehicle() ? CarSettings::activePlayerVehicle()->transform().position() : Vec3{};
    const int frames = int(std::lround(seconds * 60));
    for (int f = 0; f < frames; ++f) {
      const auto s0 = SteadyClock::now();
      const double c0 = threadCpuMs();
      engine.step(dt);
      ph.frameCpuMs.push_back(threadCpuMs() - c0);
      ph.frameMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - s0).count());
      NetworkHandler* h = NetworkHandler::instance.get();
      if (!h || !h->connected_ || h->client_ip != holder) ++ph.framesNotHeld;
      if (h && h->cs_car) {
        // The steering value driven names the datagram it came from (the
        // handler keeps the phone's value with its sign inverted).
        constexpr uint64_t n = stress::Controller::kCount;
        const uint64_t seen = stress::Controller::steeringSequence(-h->cs_car->temp_steer);
        const uint64_t newest = (controller.steeringSent() + n - 1) % n;  // the last one sent
        const uint64_t lag = (newest + n - seen) % n;
        if (lag < n / 2) ph.maxLag = std::max(ph.maxLag, lag);  // else: driven before it was counted as sent
        if (seen != lastSeen) ++ph.steeringDriven;
        lastSeen = seen;
      }
      if (CarController* car = CarSettings::activePlayerVehicle()) {
        const Vec3 p = car->transform().position();
        ph.travel += glm::length(p - last);
        last = p;
      }
      pace();
    }
    ph.rssEnd = stress::residentMegabytes();
    ph.seconds = std::chrono::duration<double>(SteadyClock::now() - t0).count();
    stop = true;
    for (auto& t : threads) t.join();
    ph.floodSent = floodSent.load();
    ph.steeringSent = controller.steeringSent() - steer0;
  };
  Phase quiet, flooded;
  runPhase(quiet, false);
  runPhase(flooded, true);
  UdpReceiver* receiver = handler->receiver_.get();

  auto row = [](const char* name, const Phase& p) {
    std::cout << fmt::format(
        "{:<6} frame p50 {:.3f} ms  p99 {:.3f} ms  max {:.3f} ms (main thread's CPU: p50 {:.3f} ms  p99 {:.3f} ms) | rss {:.2f} -> {:.2f} MB ({:+.2f}) | link not held "
        "{} frames | steering lag max {} datagrams | bus travelled {:.1f} m | steering driven {} of {} sent | "
        "strangers sent {} ({:.0f}/s)\n",
        name, Phase::percentile(p.frameMs, 0.5), Phase::percentile(p.frameMs, 0.99),
        p.frameMs.empty() ? 0 : *std::max_element(p.frameMs.begin(), p.frameMs.end()),
        Phase::percentile(p.frameCpuMs, 0.5), Phase::percentile(p.frameCpuMs, 0.99),
        p.rssStart, p.rssEnd, p.rssEnd - p.rssStart, p.framesNotHeld, p.maxLag, p.travel, p.steeringDriven,
        p.steeringSent, p.floodSent, double(p.floodSent) / p.seconds);
  };
  row("quiet", quiet);
  row("flood", flooded);
  if (receiver)
    std::cout << fmt::format("receiver: dropped {} from other addresses, {} by size, {} queue full; {} waiting\n",
                             receiver->droppedFromOthers(), receiver->droppedBySize(), receiver->droppedFull(),
                             receiver->pending());
  const double growth = flooded.rssEnd - flooded.rssStart;
  // Frame time is judged by the main thread's own CPU time per frame (the work
  // a frame does); the wall-clock figure is printed too, but on a machine
  // shared with other work it also holds the waits for a free core.
  const double quietP99 = Phase::percentile(quiet.frameCpuMs, 0.99);
  const double ratio = quietP99 > 0 ? Phase::percentile(flooded.frameCpuMs, 0.99) / quietP99 : 0;
  const double wallRatio = Phase::percentile(quiet.frameMs, 0.99) > 0
                               ? Phase::percentile(flooded.frameMs, 0.99) / Phase::percentile(quiet.frameMs, 0.99)
                               : 0;
  const bool ok = growth < 1.0 && ratio <= 1.10 && flooded.framesNotHeld == 0 && quiet.framesNotHeld == 0 &&
                  flooded.maxLag <= 10 && flooded.steeringDriven * 10 >= flooded.steeringSent * 9;
  std::cout << fmt::format("udpflood: memory growth during the flood {:+.2f} MB (< 1), frame p99 flood/quiet {:.3f} "
                           "of the main thread's CPU (<= 1.10; wall clock {:.3f}), stranger-held frames {}, controller lag at most {} datagrams (<= 10), {:.1f} % of its "
                           "steering driven (>= 90): {}\n",
                           growth, ratio, wallRatio, flooded.framesNotHeld, flooded.maxLag,
                           flooded.steeringSent ? 100.0 * double(flooded.steeringDriven) / double(flooded.steeringSent) : 0.0, ok ? "PASS" : "FAIL");
  handler->PressDisconnect();
  engine.applicationQuit();
  controller.stop();
  std::filesystem::remove_all(opt.dataDir);
  return ok ? 0 : 1;
}
