#include "tests/stress/StressSupport.h"

#include <bit>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "remote/RemoteLinkSettings.h"

namespace cb::stress {

double residentMegabytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
  return 0.0;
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
  thread_ = std::thread([this] { run(); });
  return true;
}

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
    if (!linked_.load()) {
      if (tick % 3 == 0 && socket_.sendTo(game, connect)) sent_.fetch_add(1);
    } else if (tick % 2 == 0) {
      if (socket_.sendTo(game, std::vector<uint8_t>{1, 0})) sent_.fetch_add(1);
    } else {
      const uint32_t u = std::bit_cast<uint32_t>(steeringValue(steering_.load()));
      const std::vector<uint8_t> b{uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
      if (socket_.sendTo(game, b)) {
        sent_.fetch_add(1);
        steering_.fetch_add(1);
      }
    }
    ++tick;
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
}

bool linkOnLoopback(Controller& controller, const char* program) {
  if (!controller.start()) {
    std::cerr << program << ": no free loopback port for the link\n";
    return false;
  }
  RemoteLinkSettings& link = RemoteLinkSettings::current();
  link.listenAddress = "127.0.0.1";
  link.announceAddress = "127.0.0.2";
  link.port = controller.port();
  return true;
}

}  // namespace cb::stress
