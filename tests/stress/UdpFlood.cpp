// udpflood: a career level in viewer mode, driven over UDP on loopback by a
// controller on 127.0.0.2, in alternating quiet and flood windows of the same
// run: during a flood window strangers on 127.0.0.3-127.0.0.10 send the
// link's port `rate` datagrams a second ("Connect", pedals, non-finite
// steering, garbage, "Disconnect", empty and oversized datagrams). Frames
// keep real time (60 a second). The level is replayed from its start for
// every pair of windows, and the pairs alternate their order (quiet then
// flood, flood then quiet), so both kinds of window see the same parts of the
// level and the same spells of machine load.
//
// The flood's senders and the controller are the harness, not the game:
// when more than one core is allowed, the game's main thread runs on one of
// them (the last allowed, or --main-core) and the senders and the controller
// on the others. The game's receive thread is left to the scheduler.
//
// It prints, for all quiet and all flood windows together: frame time of the
// main thread (its CPU time, the wall clock, and the wall clock less the
// time it waited for a core, which still holds any wait on a lock)
// p50/p99/max, the resident
// memory growth, the frames the link was not held by the controller, how far
// the steering the game drove lagged behind what the controller sent, the
// bus's travel, and the receive thread's CPU time and wake-ups. Exit code 0
// when memory grew less than 1 MB over the flood windows, the flood's p99 of
// the main thread's CPU time per frame is within 10 % of the quiet one's, no
// stranger ever held the link and the controller kept driving (its steering
// lagged at most 10 datagrams and at least 90 % of it was driven). The wall
// clock's p99 ratio is judged and printed too; on a machine shared with
// other work it also holds the waits for a free core, so it is reported
// beside the verdict rather than deciding it.
//
//   udpflood [--seconds S (60)] [--window W (5)] [--rate DATAGRAMS_PER_S (100000)]
//            [--level N (0)] [--main-core K]
//
// Every loop is bounded: the flood threads stop at their window's end and by
// their own deadline.
#include <fmt/format.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numeric>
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
#include "platform/net/UdpListener.h"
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

long involuntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

/// The calling thread's time spent runnable but waiting for a core, in ms
/// (the second figure of its schedstat; 0 where the kernel keeps none).
class CoreWait {
 public:
  CoreWait() : fd_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
  ~CoreWait() {
    if (fd_ >= 0) ::close(fd_);
  }
  CoreWait(const CoreWait&) = delete;
  CoreWait& operator=(const CoreWait&) = delete;
  double ms() const {
    char buf[128];
    const ssize_t n = fd_ >= 0 ? ::pread(fd_, buf, sizeof buf - 1, 0) : -1;
    if (n <= 0) return 0;
    buf[n] = 0;
    unsigned long long onCore = 0, waiting = 0;
    return std::sscanf(buf, "%llu %llu", &onCore, &waiting) == 2 ? double(waiting) / 1e6 : 0;
  }

 private:
  int fd_;
};

double percentile(const std::vector<double>& of, double p) {
  if (of.empty()) return 0;
  std::vector<double> v = of;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

/// All the windows of one kind, pooled.
struct Phase {
  std::vector<double> frameMs;     ///< wall time of each step
  std::vector<double> frameCpuMs;  ///< the main thread's CPU time of each step
  std::vector<double> frameWaitMs;  ///< of each step's wall time, the main thread's waits for a core
  double rssGrowth = 0;            ///< MB, summed over the windows
  long preempted = 0;              ///< the main thread's involuntary context switches in its steps
  int framesNotHeld = 0;
  uint64_t maxLag = 0;          ///< steering datagrams sent but not yet driven, at worst
  double travel = 0;            ///< metres the bus moved
  uint64_t steeringSent = 0;    ///< by the controller during the windows
  uint64_t steeringDriven = 0;  ///< of them, the ones the game drove (a new value seen)
  uint64_t floodSent = 0;
  double floodCpuMs = 0;  ///< the flood's senders' CPU time (the harness's)
  double seconds = 0;
  stress::ThreadTimes receiver;  ///< the receive thread's CPU time and wake-ups in the windows
  /// Each step's wall time less its waits for a core: its work and whatever
  /// it blocked on (a lock, the kernel), without the other programs' turns.
  std::vector<double> unwaitedMs() const {
    std::vector<double> v(frameMs.size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = frameMs[i] - frameWaitMs[i];
    return v;
  }
};

// Strangers: each of four threads sends from its own two addresses, `rate`
// datagrams a second in 1 ms batches (one sendmmsg call per address and
// batch, so the harness's own load on the machine stays small; catching up
// after a wait for a core), until told to stop or its deadline. Runs on the
// harness's cores; adds its sent datagrams and its CPU time at the end.
void flood(int id, double rate, uint16_t port, SteadyClock::time_point deadline, const std::atomic<bool>& stop,
           std::atomic<uint64_t>& sent, std::atomic<uint64_t>& cpuUs, const std::vector<int>& cores) {
  stress::pinThisThread(cores);
  std::vector<net::UdpSocket> from;
  for (int k = 0; k < 2; ++k) {
    net::UdpSocket s = net::UdpSocket::open();
    if (s.bind({*net::parseIpv4(fmt::format("127.0.0.{}", 3 + id * 2 + k)), 0})) from.push_back(std::move(s));
  }
  if (from.empty()) return;
  const float nan = NAN;
  const uint32_t u = std::bit_cast<uint32_t>(nan);
  std::vector<std::vector<uint8_t>> words = {
      {'C', 'o', 'n', 'n', 'e', 'c', 't'}, {1, 1}, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)},
      std::vector<uint8_t>(300, 0xab),     {},     std::vector<uint8_t>(600, 0xcd),
      {'D', 'i', 's', 'c', 'o', 'n', 'n', 'e', 'c', 't'}};
  sockaddr_in game{};
  game.sin_family = AF_INET;
  game.sin_addr.s_addr = htonl(*net::parseIpv4("127.0.0.1"));
  game.sin_port = htons(port);
  constexpr size_t kMax = 256;  // datagrams a call, at most
  std::vector<iovec> iov(kMax);
  std::vector<mmsghdr> msgs(kMax);
  const double perMs = rate / 1000.0;
  double owed = 0;
  uint64_t n = 0, ok = 0;
  auto next = SteadyClock::now();
  const double c0 = threadCpuMs();
  while (!stop.load() && SteadyClock::now() < deadline) {
    owed += perMs;
    const size_t due = size_t(owed);
    owed -= double(due);  // what the kernel refuses is not sent again (a flood does not retry)
    for (size_t k = 0; k < from.size(); ++k) {
      const size_t count = std::min(kMax, due / from.size() + (k < due % from.size() ? 1 : 0));
      for (size_t i = 0; i < count; ++i, ++n) {
        std::vector<uint8_t>& w = words[n % words.size()];
        iov[i] = {w.data(), w.size()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_name = &game;
        msgs[i].msg_hdr.msg_namelen = sizeof game;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      const int r = count ? ::sendmmsg(from[k].fd(), msgs.data(), unsigned(count), MSG_DONTWAIT) : 0;
      if (r > 0) ok += uint64_t(r);
    }
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
  }
  sent.fetch_add(ok);
  cpuUs.fetch_add(uint64_t((threadCpuMs() - c0) * 1000));
}

std::string coreList(const std::vector<int>& cores) {
  std::string s;
  for (size_t i = 0; i < cores.size(); ++i) {
    size_t j = i;
    while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1) ++j;
    s += (s.empty() ? "" : ",") + (j > i ? fmt::format("{}-{}", cores[i], cores[j]) : fmt::format("{}", cores[i]));
    i = j;
  }
  return s.empty() ? "any" : s;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60, window = 5, rate = 100000;
  int level = 0, mainCore = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--window") window = std::atof(argv[i + 1]);
    else if (a == "--rate") rate = std::atof(argv[i + 1]);
    else if (a == "--level") level = std::atoi(argv[i + 1]);
    else if (a == "--main-core") mainCore = std::atoi(argv[i + 1]);
    else {
      std::cerr << "usage: udpflood [--seconds S] [--window W] [--rate DATAGRAMS_PER_S] [--level N] [--main-core K]\n";
      return 2;
    }
  }
  if (!(seconds >= 1 && seconds <= 3600) || !(window >= 1 && window <= seconds) || !(rate >= 0 && rate <= 1e7) ||
      level < 0 || level > 14) {
    std::cerr << "udpflood: --seconds 1..3600, --window 1..seconds, --rate 0..1e7, --level 0..14\n";
    return 2;
  }
  // Cores: the main thread on one, the harness's threads on the others.
  const std::vector<int> allowed = stress::allowedCores();
  if (mainCore < 0 && allowed.size() > 1) mainCore = allowed.back();
  if (mainCore >= 0 && std::find(allowed.begin(), allowed.end(), mainCore) == allowed.end()) {
    std::cerr << "udpflood: core " << mainCore << " is not allowed (allowed: " << coreList(allowed) << ")\n";
    return 2;
  }
  std::vector<int> harnessCores;
  for (int c : allowed)
    if (c != mainCore) harnessCores.push_back(c);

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
  controller.runOn(harnessCores);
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
  // Real time: after a stall (a load, a wait for a core) frames run back to
  // back until they catch up, taking what the controller sent meanwhile.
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
  // The receive thread runs by now (made with the whole allowed set); only then
  // is the main thread put on its core.
  const int receiveTid = stress::threadNamed(net::UdpListener::kThreadName);
  if (mainCore >= 0) stress::pinThisThread({mainCore});
  const std::string holder = handler->client_ip;
  const int pairs = std::max(1, int(std::lround(seconds / window)));
  std::cout << fmt::format(
      "udpflood: level {} in viewer mode, linked to {} on port {}; {} pairs of {} s windows (quiet and flood, "
      "alternating order, the level replayed for each pair): {} s quiet, {} s at {:.0f} datagrams/s from 8 "
      "strangers\n",
      level, holder, controller.port(), pairs, window, pairs * window, pairs * window, rate);
  std::cout << fmt::format("udpflood: main thread on core {}; flood senders and controller on cores {}; the receive "
                           "thread (on cores {}) left to the scheduler; load average {}\n",
                           mainCore >= 0 ? std::to_string(mainCore) : "any", coreList(harnessCores),
                           receiveTid > 0 ? stress::threadCores(receiveTid) : "? (not found)", stress::loadAverage());

  const CoreWait coreWait;
  auto runWindow = [&](Phase& ph, bool flooding) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> floodSent{0}, floodCpuUs{0};
    std::vector<std::thread> threads;
    const auto t0 = SteadyClock::now();
    if (flooding)
      for (int id = 0; id < 4; ++id)
        threads.emplace_back(flood, id, rate / 4, controller.port(),
                             t0 + std::chrono::duration_cast<SteadyClock::duration>(
                                      std::chrono::duration<double>(window + 5)),
                             std::cref(stop), std::ref(floodSent), std::ref(floodCpuUs), std::cref(harnessCores));
    const double rss0 = stress::residentMegabytes();
    const stress::ThreadTimes recv0 = stress::threadTimes(receiveTid);
    const uint64_t steer0 = controller.steeringSent();
    uint64_t lastSeen = ~uint64_t{0};
    Vec3 last = CarSettings::activePlayerVehicle() ? CarSettings::activePlayerVehicle()->transform().position() : Vec3{};
    const int frames = int(std::lround(window * 60));
    for (int f = 0; f < frames; ++f) {
      const long v0 = involuntarySwitches();
      const double w0 = coreWait.ms();
      const auto s0 = SteadyClock::now();
      const double c0 = threadCpuMs();
      engine.step(dt);
      ph.frameCpuMs.push_back(threadCpuMs() - c0);
      ph.frameMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - s0).count());
      ph.frameWaitMs.push_back(coreWait.ms() - w0);
      ph.preempted += involuntarySwitches() - v0;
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
        if (seen != lastSeen && f > 0) ++ph.steeringDriven;  // the first frame's may be from before the window
        lastSeen = seen;
      }
      if (CarController* car = CarSettings::activePlayerVehicle()) {
        const Vec3 p = car->transform().position();
        ph.travel += glm::length(p - last);
        last = p;
      }
      pace();
    }
    ph.rssGrowth += stress::residentMegabytes() - rss0;
    ph.receiver += stress::threadTimes(receiveTid) - recv0;
    ph.seconds += std::chrono::duration<double>(SteadyClock::now() - t0).count();
    stop = true;
    for (auto& t : threads) t.join();
    ph.floodSent += floodSent.load();
    ph.floodCpuMs += double(floodCpuUs.load()) / 1000.0;
    ph.steeringSent += controller.steeringSent() - steer0;
  };

  Phase quiet, flooded;
  const double rssRun0 = stress::residentMegabytes();
  for (int p = 0; p < pairs; ++p) {
    // Each pair plays the level from its start (the link survives the load).
    if (std::string err = loadFirstScene(engine, scenes::Career); !err.empty()) std::cerr << "udpflood: " << err << "\n";
    for (int f = 0; f < 120; ++f) {
      engine.step(dt);
      pace();
    }
    const bool floodFirst = p % 2 == 1;
    runWindow(floodFirst ? flooded : quiet, floodFirst);
    runWindow(floodFirst ? quiet : flooded, !floodFirst);
  }
  const double rssRun1 = stress::residentMegabytes();
  UdpReceiver* receiver = handler->receiver_.get();

  auto row = [](const char* name, const Phase& p) {
    std::cout << fmt::format(
        "{:<6} main thread's CPU per frame p50 {:.3f} ms  p99 {:.3f} ms  max {:.3f} ms | wall clock p50 {:.3f} ms  p99 "
        "{:.3f} ms  max {:.1f} ms | less its waits for a core p99 {:.3f} ms | waited for a core {:.0f} ms in all, in {} frames over 1 ms | preempted {} times | rss {:+.2f} MB | link not held {} frames | steering lag max "
        "{} datagrams | bus travelled {:.1f} m | steering driven {} of {} sent | strangers sent {} ({:.0f}/s, senders' CPU {:.0f} ms) | "
        "receive thread {:.0f} ms CPU, {} wake-ups\n",
        name, percentile(p.frameCpuMs, 0.5), percentile(p.frameCpuMs, 0.99),
        p.frameCpuMs.empty() ? 0 : *std::max_element(p.frameCpuMs.begin(), p.frameCpuMs.end()),
        percentile(p.frameMs, 0.5), percentile(p.frameMs, 0.99),
        p.frameMs.empty() ? 0 : *std::max_element(p.frameMs.begin(), p.frameMs.end()), percentile(p.unwaitedMs(), 0.99),
        std::accumulate(p.frameWaitMs.begin(), p.frameWaitMs.end(), 0.0),
        std::count_if(p.frameWaitMs.begin(), p.frameWaitMs.end(), [](double w) { return w > 1.0; }), p.preempted,
        p.rssGrowth,
        p.framesNotHeld, p.maxLag, p.travel, p.steeringDriven, p.steeringSent, p.floodSent,
        double(p.floodSent) / p.seconds, p.floodCpuMs, p.receiver.cpuMs, p.receiver.wakeups);
  };
  row("quiet", quiet);
  row("flood", flooded);
  if (receiver)
    std::cout << fmt::format("receiver: dropped {} from other addresses, {} by size, {} queue full; {} waiting\n",
                             receiver->droppedFromOthers(), receiver->droppedBySize(), receiver->droppedFull(),
                             receiver->pending());
  const double growth = flooded.rssGrowth;
  const double ratio = percentile(quiet.frameCpuMs, 0.99) > 0
                           ? percentile(flooded.frameCpuMs, 0.99) / percentile(quiet.frameCpuMs, 0.99)
                           : 0;
  const double wallRatio =
      percentile(quiet.frameMs, 0.99) > 0 ? percentile(flooded.frameMs, 0.99) / percentile(quiet.frameMs, 0.99) : 0;
  const double unwaitedRatio = percentile(quiet.unwaitedMs(), 0.99) > 0
                                   ? percentile(flooded.unwaitedMs(), 0.99) / percentile(quiet.unwaitedMs(), 0.99)
                                   : 0;
  const bool ok = growth < 1.0 && ratio <= 1.10 && flooded.framesNotHeld == 0 && quiet.framesNotHeld == 0 &&
                  flooded.maxLag <= 10 && flooded.steeringDriven * 10 >= flooded.steeringSent * 9;
  std::cout << fmt::format(
      "udpflood: memory growth over the flood windows {:+.2f} MB (< 1; the whole run with its {} level loads "
      "{:+.2f} MB), frame p99 flood/quiet "
      "{:.3f} of the main thread's CPU (<= 1.10: {}), {:.3f} of the wall clock (<= 1.10: {}), {:.3f} of the wall clock "
      "less waits for a core (<= 1.10: {}), stranger-held "
      "frames {}, controller lag at most {} datagrams (<= 10), {:.1f} % of its steering driven (>= 90); load "
      "average {}: {}\n",
      growth, pairs, rssRun1 - rssRun0, ratio, ratio <= 1.10 ? "yes" : "no", wallRatio, wallRatio <= 1.10 ? "yes" : "no", unwaitedRatio,
      unwaitedRatio <= 1.10 ? "yes" : "no",
      flooded.framesNotHeld, flooded.maxLag,
      flooded.steeringSent ? 100.0 * double(flooded.steeringDriven) / double(flooded.steeringSent) : 0.0,
      stress::loadAverage(), ok ? "PASS" : "FAIL");
  handler->PressDisconnect();
  engine.applicationQuit();
  controller.stop();
  std::filesystem::remove_all(opt.dataDir);
  return ok ? 0 : 1;
}
