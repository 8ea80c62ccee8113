#pragma once
// A level with the remote link on loopback: the game listens on 127.0.0.1 and
// announces to 127.0.0.2, where the test's first "phone" listens; a second
// phone sits on 127.0.0.3. Both phones and the game share one free port, as
// the link's fixed port would be shared on a real network.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/UdpSocket.h"
#include "remote/CarHandler.h"
#include "remote/NetworkHandler.h"
#include "remote/UdpReceiver.h"
#include "remote/UdpSender.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

class LinkTest : public EngineTest {
 protected:
  LinkTest();
  ~LinkTest() override;

  /// Loads the link objects (and `extra` objects, JSON, comma-led) and runs the first frame.
  void startLink(const std::string& extra = "");
  void frame() { engine->step(1.0 / 60.0); }

  /// Sends from a phone to the game.
  void send(net::UdpSocket& phone, const std::vector<uint8_t>& bytes);
  void send(net::UdpSocket& phone, const std::string& text);
  /// Waits (real time, bounded) until the receive thread has queued `n`
  /// datagrams, and hands them to the main thread.
  bool waitQueued(size_t n);
  /// The next datagram the phone receives within `ms`, as text.
  std::optional<std::string> receive(net::UdpSocket& phone, int ms = 1000);
  /// Sends "Connect" from the phone and runs frames until it is handled.
  void connect(net::UdpSocket& phone);

  NetworkHandler* handler() const { return handler_; }
  UdpSender* sender() const { return handler_->sender_.get(); }
  UdpReceiver* receiver() const { return handler_->receiver_.get(); }
  CarHandler* car() const;

  net::UdpSocket phoneA = net::UdpSocket::open();  ///< 127.0.0.2, also where announcements go
  net::UdpSocket phoneB = net::UdpSocket::open();  ///< 127.0.0.3
  uint16_t port = 0;
  net::Endpoint game;

 private:
  NetworkHandler* handler_ = nullptr;
};

/// Real-time wait for a background thread, bounded.
template <class P>
bool waitReal(P pred, int ms = 2000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace cb::test
