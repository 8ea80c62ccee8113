/*
 * Builds and tears down a loopback level in which test sockets play the phones. The constructor
 * finds a port that works on all three addresses and puts it into the link settings, which must
 * happen before startLink loads the scene that opens the game's socket. After that a test sends,
 * calls waitQueued to let the receive thread catch up and hand over, and then steps a frame to
 * have a datagram handled. The ASSERT checks in these helpers leave only the helper, so a test
 * goes on after one fails.
 */
#include "tests/remote/LinkFixture.h"

#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "remote/Register.h"
#include "remote/RemoteLinkSettings.h"
#include "session/GameManager.h"

namespace cb::test {

LinkTest::LinkTest() {
  resetRemoteStatics();
  GameManager::Instance().resetForTests();
  GameManager::Instance().isVRmode = true;  // the mode that opens the link
  // A port free on all three loopback addresses (bounded retries).
  for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
    // Both sockets are opened afresh on each attempt, since one from a failed attempt may already
    // be bound to a port that did not suit.
    phoneA = net::UdpSocket::open();
    phoneB = net::UdpSocket::open();
    // Port 0 lets the system choose; the other two addresses must then accept that same number.
    if (!phoneA.bind({*net::parseIpv4("127.0.0.2"), 0})) continue;
    const uint16_t p = phoneA.localEndpoint()->port;
    if (!phoneB.bind({*net::parseIpv4("127.0.0.3"), p})) continue;
    net::UdpSocket probe = net::UdpSocket::open();
    if (!probe.bind({*net::parseIpv4("127.0.0.1"), p})) continue;
    port = p;
  }
  EXPECT_NE(port, 0) << "no free loopback port";
  game = {*net::parseIpv4("127.0.0.1"), port};
  RemoteLinkSettings& s = RemoteLinkSettings::current();
  s.listenAddress = "127.0.0.1";
  s.announceAddress = "127.0.0.2";
  s.port = port;
}

LinkTest::~LinkTest() {
  engine.reset();
  resetRemoteStatics();
  GameManager::Instance().resetForTests();
}

void LinkTest::startLink(const std::string& extra) {
  loadSceneText(R"({"objects": [
    {"name": "Handler", "components": [
      {"type": "NetworkHandler", "fields": {"controlSelect": 1, "AppName": "CityBus", "obj_Name": "CarHandler",
                                            "disconnect_btn": "DisconnectBtn"}},
      {"type": "UdpSender"}, {"type": "UdpReceiver"}]},
    {"name": "CarHandler", "components": [{"type": "CarHandler"}]},
    {"name": "DisconnectBtn", "active": false})" + extra + "]}");
  frame();
  // The instance is read after the first frame, once the handler has started. The raw pointer is
  // good only while that object lives.
  handler_ = NetworkHandler::instance.get();
  ASSERT_NE(handler_, nullptr);
  ASSERT_TRUE(receiver()->listening()) << "the game could not bind 127.0.0.1:" << port;
}

CarHandler* LinkTest::car() const {
  GameObject* g = GameObject::Find("CarHandler");
  return g ? g->GetComponent<CarHandler>() : nullptr;
}

void LinkTest::send(net::UdpSocket& phone, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(phone.sendTo(game, bytes)) << phone.lastError();
}

void LinkTest::send(net::UdpSocket& phone, const std::string& text) {
  send(phone, std::vector<uint8_t>(text.begin(), text.end()));
}

// Call it before the frame that should handle the datagrams. The hand-off runs even after a
// timeout, so the result must be checked.
bool LinkTest::waitQueued(size_t n) {
  const bool ok = waitReal([&] { return receiver()->pending() >= n; });
  // As the engine's hand-off step would at the end of the frame before.
  MainThread::drain();
  return ok;
}

// An empty optional means a timeout or a failed read; an empty datagram would come back as an
// empty string.
std::optional<std::string> LinkTest::receive(net::UdpSocket& phone, int ms) {
  if (!phone.waitReadable(ms)) return std::nullopt;
  auto r = phone.receive(512);
  if (!r) return std::nullopt;
  return std::string(r->bytes.begin(), r->bytes.end());
}

// One frame is enough only if nothing else is queued ahead. The "Acknowledge" is left unread for
// the caller to take.
void LinkTest::connect(net::UdpSocket& phone) {
  send(phone, "Connect");
  ASSERT_TRUE(waitQueued(1));
  frame();
}

}  // namespace cb::test
