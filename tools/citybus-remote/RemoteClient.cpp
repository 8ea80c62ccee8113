/*
 * Runs the controller's end of the link over one UDP socket. After open() has bound it, poll() has
 * to be called repeatedly: it takes in announcements and link replies and repeats the connect
 * request. An empty target_ means idle, a target without linked_ means linking, and both together
 * mean linked; pedals and steering go out only in that last state.
 */
#include "tools/citybus-remote/RemoteClient.h"

#include <bit>
#include <cstring>

namespace cb::remote_client {

namespace {
bool isWord(const std::vector<uint8_t>& b, const char* w) {
  return b.size() == std::strlen(w) && std::memcmp(b.data(), w, b.size()) == 0;
}
std::vector<uint8_t> ascii(const char* w) { return std::vector<uint8_t>(w, w + std::strlen(w)); }
}  // namespace

// Accepts 3 to 64 printable ASCII bytes that begin with a known code; the name after it may be
// empty. The printable check also keeps control characters out of the names that main writes to
// the terminal.
std::optional<std::pair<std::string, std::string>> parseAnnouncement(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 3 || bytes.size() > 64) return std::nullopt;
  for (uint8_t c : bytes)
    if (c < 0x20 || c > 0x7e) return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  const std::string code = text.substr(0, 3);
  for (const char* known : {"FPS", "CAR", "GOL", "TAT", "BIK", "JOG"})
    if (code == known) return std::pair{code, text.substr(3)};
  return std::nullopt;
}

bool RemoteClient::open(const std::string& listenAddress, int port) {
  const auto addr = net::parseIpv4(listenAddress);
  if (!addr || port <= 0 || port > 65535) {
    error_ = "not an IPv4 address and port: " + listenAddress + ":" + std::to_string(port);
    return false;
  }
  socket_ = net::UdpSocket::open();
  if (!socket_.isOpen() || !socket_.setBroadcast(true) || !socket_.bind({*addr, uint16_t(port)})) {
    error_ = socket_.lastError();
    return false;
  }
  port_ = port;
  return true;
}

Event RemoteClient::poll(double now) {
  Event first = Event::None;
  const auto note = [&](Event e) {
    if (first == Event::None) first = e;
  };
  // The cap bounds one call, so steady traffic cannot hold up the connect retry below or the
  // caller.
  for (int i = 0; i < 256; ++i) {
    auto r = socket_.receive(512);
    if (!r) break;
    if (r->fullSize > 512) continue;
    const std::string from = net::formatIpv4(r->from.address);
    if (!target_.empty() && from == target_) {
      // "Acknowledge" counts only while linking and "Disconnect" only while linked. A repeat falls
      // through to parseAnnouncement(), which rejects it because neither word starts with a known
      // code.
      if (isWord(r->bytes, "Acknowledge") && !linked_) {
        linked_ = true;
        note(Event::Linked);
        continue;
      }
      if (isWord(r->bytes, "Disconnect") && linked_) {
        linked_ = false;
        target_.clear();
        note(Event::Unlinked);
        continue;
      }
    }
    if (auto a = parseAnnouncement(r->bytes)) {
      bool known = false;
      for (GameHeard& g : games_)
        if (g.address == from) {
          known = g.profile == a->first && g.appName == a->second;
          g.profile = a->first;
          g.appName = a->second;
          g.lastHeard = now;
        }
      // An unchanged announcement only refreshes lastHeard. A changed one is erased and appended
      // again, which keeps one entry per address and puts it at the back, where main looks after
      // GameHeard.
      if (!known && games_.size() < 64) {
        std::erase_if(games_, [&](const GameHeard& g) { return g.address == from; });
        games_.push_back({from, a->first, a->second, now});
        note(Event::GameHeard);
      }
    }
  }
  // "Connect" again until acknowledged: an answer can be lost, or dropped by a busy game.
  if (linking() && now - lastConnect_ >= 0.5) {
    lastConnect_ = now;
    sendToGame(ascii("Connect"));
  }
  return first;
}

// True means only that the datagram was sent; the link stands once poll() has seen the
// acknowledgement. The game is addressed on the port that open() stored, so open() comes first.
bool RemoteClient::connect(const std::string& address, double now) {
  const auto addr = net::parseIpv4(address);
  if (!addr) return false;
  target_ = address;
  game_ = {*addr, uint16_t(port_)};
  linked_ = false;
  lastConnect_ = now;
  return sendToGame(ascii("Connect"));
}

void RemoteClient::sendPedals(bool accelerate, bool brake) {
  if (linked_) sendToGame({uint8_t(accelerate ? 1 : 0), uint8_t(brake ? 1 : 0)});
}

void RemoteClient::sendSteering(float steer) {
  if (!linked_) return;
  // Shifting sends the low byte first whatever the host's byte order: steer 0.5 becomes -0.5, bits
  // 0xBF000000, bytes 00 00 00 BF.
  const uint32_t u = std::bit_cast<uint32_t>(-steer);
  sendToGame({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

// Also withdraws a request not yet acknowledged, since target_ is set from connect() on. A second
// call finds it empty and sends nothing.
void RemoteClient::disconnect() {
  if (!target_.empty()) sendToGame(ascii("Disconnect"));
  linked_ = false;
  target_.clear();
}

bool RemoteClient::sendToGame(const std::vector<uint8_t>& bytes) {
  const bool ok = socket_.sendTo(game_, bytes);
  if (ok) ++sent_;
  return ok;
}

}  // namespace cb::remote_client
