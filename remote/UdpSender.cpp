/*
 * Sends short text messages over UDP, each on a socket opened for it alone. Update repeats the
 * announcement while no controller is linked, and SendNetworkMessage starts SendRoutine, which
 * holds the single slot busy_ until its completion has come back. SendNow bypasses both slot and
 * routine.
 */
#include "remote/UdpSender.h"

#include <spdlog/spdlog.h>

#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"
#include "platform/net/Ipv4.h"
#include "platform/net/UdpSocket.h"
#include "remote/NetworkHandler.h"

namespace cb {

std::atomic<bool> UdpSender::sent{false};

namespace {
std::vector<uint8_t> ascii(const std::string& msg) {
  std::vector<uint8_t> out;
  out.reserve(msg.size());
  for (char c : msg) out.push_back(static_cast<unsigned char>(c) < 0x80 ? uint8_t(c) : uint8_t('?'));
  return out;
}

// A socket permitted to broadcast, its default destination set: what every message goes out on.
net::UdpSocket openTo(const std::string& address, int port, std::string& error) {
  const auto addr = net::parseIpv4(address);
  if (!addr || port <= 0 || port > 65535) {
    error = "not an IPv4 address and port: " + address.substr(0, 40) + ":" + std::to_string(port);
    return {};
  }
  net::UdpSocket s = net::UdpSocket::open();
  if (!s.isOpen() || !s.setBroadcast(true) || !s.connect({*addr, uint16_t(port)})) {
    error = s.lastError();
    return {};
  }
  return s;
}
}  // namespace

void UdpSender::Awake() {
  if (!handler_) handler_ = gameObject().GetComponent<NetworkHandler>();
}

int UdpSender::port() const {
  const NetworkHandler* h = handler_.get();
  return h ? h->listenPort : 2002;
}

void UdpSender::Update() {
  NetworkHandler* h = handler_.get();
  if (!h || h->connected_ || !NetworkHandler::linkWanted()) return;
  // Time is added only on frames that do not send, and the timer restarts from zero, so any
  // overshoot is not carried over. It stands still while a controller is linked.
  if (bcast_timer >= BroadCastTime) {
    bcast_timer = 0.f;
    // Testing the slot here keeps a skipped announcement out of the dropped_ count.
    if (!busy_) SendNetworkMessage(h->announcement(), h->announceAddress(), h->announcePort());
  } else {
    bcast_timer += Time::deltaTime();
  }
}

void UdpSender::SendNetworkMessage(const std::string& msg, const std::string& ipclient_, int toPort) {
  if (busy_) {
    ++dropped_;
    return;
  }
  StartCoroutine(SendRoutine(msg, ipclient_, toPort > 0 ? toPort : port()));
}

// The strings are taken by value because the routine lives on across frames, after the caller's
// own strings may be gone.
Routine UdpSender::SendRoutine(std::string msg, std::string to, int toPort) {
  busy_ = true;
  std::string error;
  net::UdpSocket socket = openTo(to, toPort, error);
  if (!socket.isOpen()) {
    spdlog::debug("remote link: cannot send to {}: {}", to.substr(0, 40), error);
    busy_ = false;
    co_return;
  }
  // Must be cleared before the completion is posted: a true left from the previous send would end
  // the wait below at once.
  sent = false;
  const std::vector<uint8_t> bytes = ascii(msg);
  if (!socket.send(bytes)) {
    // No network, no route: the slot is freed and the announcements go on.
    spdlog::debug("remote link: send to {} failed: {}", to, socket.lastError());
    busy_ = false;
    co_return;
  }
  // The datagram has left; its completion comes back through the main
  // thread's hand-off, and this routine sees it on a later frame.
  MainThread::post([] { sent = true; });
  while (!sent.load()) co_await NextFrame();
  socket.close();
  busy_ = false;
}

// False means a bad address or port, or a socket that failed to open or send.
bool UdpSender::SendNow(const std::string& msg, const std::string& ipclient_) {
  std::string error;
  net::UdpSocket socket = openTo(ipclient_, port(), error);
  if (!socket.isOpen()) return false;
  return socket.send(ascii(msg));
}

void UdpSender::OnDestroy() { busy_ = false; }

void UdpSender::describe(TypeBuilder<UdpSender>& d) {
  d.field("handler_", &UdpSender::handler_, "the link handler (found on this object when not set)")
      .field("BroadCastTime", &UdpSender::BroadCastTime, "seconds of game time between announcements")
      .field("bcast_timer", &UdpSender::bcast_timer, "seconds since the last announcement");
}

}  // namespace cb
