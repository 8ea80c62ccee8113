#pragma once
// What the stress programs (soak, udpflood) share: the process's resident
// memory, its threads' cores and CPU time, and a remote controller on
// loopback that links to the game and streams pedals and steering as a phone
// would.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/UdpSocket.h"

namespace cb::stress {

/// VmRSS of this process, in MB (1 MB = 2^20 bytes).
double residentMegabytes();
/// The heap blocks this process holds now, in MB: what the program has
/// allocated and not freed, without the allocator's free space (glibc's
/// mallinfo2, or the sanitizer's own allocator under ASan / TSan). A real
/// leak grows this; fragmentation grows only the resident figure.
double heapInUseMegabytes();

/// The cores this process may run on, in order.
std::vector<int> allowedCores();
/// Puts the calling thread on `cores` (nothing when empty); false when refused.
bool pinThisThread(const std::vector<int>& cores);
/// The id of this process's thread called `name` (its comm), or 0.
int threadNamed(const std::string& name);
/// The cores thread `tid` of this process may run on, as the kernel lists them ("0-14").
std::string threadCores(int tid);
/// The 1, 5 and 15 minute load averages, as /proc/loadavg has them.
std::string loadAverage();

/// CPU time and wake-ups (voluntary context switches) of one thread.
struct ThreadTimes {
  double cpuMs = 0;
  long wakeups = 0;
  ThreadTimes& operator+=(const ThreadTimes& o) {
    cpuMs += o.cpuMs;
    wakeups += o.wakeups;
    return *this;
  }
  ThreadTimes operator-(const ThreadTimes& o) const { return {cpuMs - o.cpuMs, wakeups - o.wakeups}; }
};
/// Thread `tid` of this process so far (zeros when it is not found).
ThreadTimes threadTimes(int tid);

/// A controller on 127.0.0.2: while not linked it sends "Connect" every
/// 50 ms to 127.0.0.1:port(); once answered "Acknowledge" it streams 60
/// datagrams a second, alternately pedals (accelerate) and a steering value
/// of half a turn to the left whose last digits count the datagrams
/// (0.5 + (sequence mod 1,000) / 1,000,000), until the game sends
/// "Disconnect". It runs until stop() (or its destructor).
class Controller {
 public:
  Controller() = default;
  ~Controller();
  /// Binds 127.0.0.2 on a port that is also free on 127.0.0.1 (bounded tries).
  bool start();
  /// The cores the controller's thread will run on (before start(); empty: any).
  void runOn(std::vector<int> cores) { cores_ = std::move(cores); }
  void stop();
  uint16_t port() const { return port_; }
  bool linked() const { return linked_.load(); }
  uint64_t sent() const { return sent_.load(); }
  /// The steering value of the n-th steering datagram, as the phone reports it.
  static float steeringValue(uint64_t n) { return 0.5f + float(n % kCount) / 1e6f; }
  /// The sequence number (mod kCount) of a steering value.
  static uint64_t steeringSequence(float value) { return uint64_t(std::lround((double(value) - 0.5) * 1e6)) % kCount; }
  static constexpr uint64_t kCount = 1000;
  /// Steering datagrams sent so far.
  uint64_t steeringSent() const { return steering_.load(); }

 private:
  void run();
  net::UdpSocket socket_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> linked_{false};
  std::atomic<uint64_t> sent_{0};
  std::atomic<uint64_t> steering_{0};
  std::vector<int> cores_;
  std::thread thread_;
};

/// Starts `controller` on loopback and points the game's remote link at it:
/// the game listens on 127.0.0.1, announces to the controller on 127.0.0.2.
/// False, with a line naming `program`, when no loopback port is free.
bool linkOnLoopback(Controller& controller, const char* program);

}  // namespace cb::stress
