/*
 * Reads memory, core and scheduling figures of the running process from /proc and the allocator,
 * and plays the remote controller over loopback UDP. The thread helpers work on kernel thread ids:
 * threadNamed finds one, and threadCores and threadTimes read its files. The controller picks its
 * port in start(), then a thread of its own runs the send loop until stop() joins it; the two
 * sides share atomic flags and counters. linkOnLoopback() starts it and passes the port to the
 * link settings, so it has to run before the game opens its link.
 */
#include "tests/stress/StressSupport.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <bit>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "remote/RemoteLinkSettings.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines these macros, while Clang answers through __has_feature. That test is nested because
// a compiler without __has_feature could not parse the call.
#define CB_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CB_SANITIZER_HEAP 1
#endif
#endif
#ifdef CB_SANITIZER_HEAP
// The sanitizers' common allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace cb::stress {

// Gives 0 when the line is not found, so callers that divide by the result must check it first.
double residentMegabytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
  return 0.0;
}

// A sanitizer replaces malloc, so glibc's own figures would miss the program's blocks; its
// allocator is asked instead.
double heapInUseMegabytes() {
#ifdef CB_SANITIZER_HEAP
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / 1048576.0;
#else
  const struct mallinfo2 m = mallinfo2();  // every arena, and the blocks given their own mapping
  return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
#endif
}

// An empty list means the affinity could not be read, and pinThisThread takes an empty list as
// "leave the thread as it is".
std::vector<int> allowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

bool pinThisThread(const std::vector<int>& cores) {
  if (cores.empty()) return true;
  cpu_set_t set;
  CPU_ZERO(&set);
  // Ids outside the set's range are skipped. If none remain, the empty set is refused by the
  // kernel and the result is false.
  for (int c : cores)
    if (c >= 0 && c < CPU_SETSIZE) CPU_SET(c, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

namespace {

std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::filesystem::path taskDir(int tid) { return std::filesystem::path("/proc/self/task") / std::to_string(tid); }

}  // namespace

// Returns 0 when no thread matches. The kernel keeps only 15 characters of a thread name, so a
// longer one is never found.
int threadNamed(const std::string& name) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec))
    if (firstLine(e.path() / "comm") == name) return std::atoi(e.path().filename().c_str());
  return 0;
}

std::string threadCores(int tid) {
  std::ifstream in(taskDir(tid) / "status");
  std::string line;
  // 18 is the length of the label. A thread that has already ended has no file, and the answer is
  // "?".
  while (std::getline(in, line))
    if (line.rfind("Cpus_allowed_list:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 18));
  return "?";
}

std::string loadAverage() {
  std::istringstream in(firstLine("/proc/loadavg"));
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

ThreadTimes threadTimes(int tid) {
  ThreadTimes t;
  // Accepts the 0 threadNamed gives for "not found" and returns the default figures.
  if (tid <= 0) return t;
  // schedstat: nanoseconds on a core, nanoseconds waiting for one, time slices.
  std::istringstream ns(firstLine(taskDir(tid) / "schedstat"));
  double onCore = 0;
  if (ns >> onCore) t.cpuMs = onCore / 1e6;
  std::ifstream in(taskDir(tid) / "status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.wakeups = std::atol(line.c_str() + 24);
  return t;
}

Controller::~Controller() { stop(); }

bool Controller::start() {
  const auto game = net::parseIpv4("127.0.0.1");
  const auto phone = net::parseIpv4("127.0.0.2");
  for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
    socket_ = net::UdpSocket::open();
    if (!socket_.bind({*phone, 0})) continue;
    const uint16_t p = socket_.localEndpoint()->port;
    net::UdpSocket probe = net::UdpSocket::open();
    if (probe.bind({*game, p})) port_ = p;
  }
  if (port_ == 0) return false;
  thread_ = std::thread([this] {
    pinThisThread(cores_);
    run();
  });
  return true;
}

// May be called again, as the destructor does after an explicit stop: a joined thread is no longer
// joinable.
void Controller::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void Controller::run() {
  using Clock = std::chrono::steady_clock;
  const net::Endpoint game{*net::parseIpv4("127.0.0.1"), port_};
  const std::vector<uint8_t> connect{'C', 'o', 'n', 'n', 'e', 'c', 't'};
  auto next = Clock::now();
  uint64_t tick = 0;
  while (!stop_.load()) {
    // Whatever the game says: "Acknowledge" links, "Disconnect" unlinks, announcements are ignored.
    while (socket_.waitReadable(0)) {
      auto r = socket_.receive(512);
      if (!r) break;
      const std::string text(r->bytes.begin(), r->bytes.end());
      if (text == "Acknowledge") linked_ = true;
      if (text == "Disconnect") linked_ = false;
    }
    // At about 60 ticks a second, an unlinked controller asks to connect 20 times a second; a
    // linked one alternates the two messages, 30 of each.
    if (!linked_.load()) {
      if (tick % 3 == 0 && socket_.sendTo(game, connect)) sent_.fetch_add(1);
    } else if (tick % 2 == 0) {
      if (socket_.sendTo(game, std::vector<uint8_t>{1, 0})) sent_.fetch_add(1);
    } else {
      const uint32_t u = std::bit_cast<uint32_t>(steeringValue(steering_.load()));
      // Low byte first whatever the host's order: 1.0f, 0x3F800000, goes out as 00 00 80 3F.
      const std::vector<uint8_t> b{uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
      if (socket_.sendTo(game, b)) {
        sent_.fetch_add(1);
        // Advances only after a successful send, so a failed one does not skip a steering value.
        steering_.fetch_add(1);
      }
    }
    ++tick;
    // Counted from the previous deadline, not from now, so delays do not add up; late ticks follow
    // at once until caught up.
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
}

bool linkOnLoopback(Controller& controller, const char* program) {
  if (!controller.start()) {
    std::cerr << program << ": no free loopback port for the link\n";
    return false;
  }
  // Reached only once the port is known; on failure the settings stay untouched.
  RemoteLinkSettings& link = RemoteLinkSettings::current();
  link.listenAddress = "127.0.0.1";
  link.announceAddress = "127.0.0.2";
  link.port = controller.port();
  return true;
}

}  // namespace cb::stress
