#pragma once
// The controller side of the remote link: hears the games' announcements,
// links to one ("Connect" until "Acknowledge"), streams the CAR profile's
// datagrams (a two-byte pedal datagram, a four-byte steering float) and
// answers "Disconnect". Single-threaded: call poll() often; it never blocks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Ipv4.h"
#include "platform/net/UdpSocket.h"

namespace cb::remote_client {

struct GameHeard {
  std::string address;  ///< "a.b.c.d"
  std::string profile;  ///< three-letter code ("CAR" drives a bus)
  std::string appName;
  double lastHeard = 0;  ///< seconds (the caller's clock)
};

enum class Event { None, GameHeard, Linked, Unlinked };

class RemoteClient {
 public:
  /// Binds (listen address, port): announcements and the game's replies come
  /// there, and the game answers to the port it was sent from. False with the
  /// reason in error() when the port cannot be bound.
  [[nodiscard]] bool open(const std::string& listenAddress, int port);
  const std::string& error() const { return error_; }
  int port() const { return port_; }

  /// Reads what arrived and re-sends "Connect" while linking. Returns the
  /// first notable event of this call.
  Event poll(double now);
  const std::vector<GameHeard>& games() const { return games_; }

  /// Starts linking to `address` ("Connect" now and every 0.5 s until acknowledged).
  bool connect(const std::string& address, double now);
  bool linking() const { return !target_.empty() && !linked_; }
  bool linked() const { return linked_; }
  const std::string& target() const { return target_; }

  /// The CAR profile. `steer` in the game's sense, -1 (left) .. 1 (right);
  /// on the wire the sign is inverted, as a phone reports it.
  void sendPedals(bool accelerate, bool brake);
  void sendSteering(float steer);
  /// Tells the game and forgets the link.
  void disconnect();
  uint64_t sent() const { return sent_; }

 private:
  bool sendToGame(const std::vector<uint8_t>& bytes);

  net::UdpSocket socket_;
  int port_ = 0;
  std::string error_;
  std::vector<GameHeard> games_;
  std::string target_;
  net::Endpoint game_{};
  bool linked_ = false;
  double lastConnect_ = -1e9;
  uint64_t sent_ = 0;
};

/// "CARCityBus" -> {"CAR", "CityBus"}; nullopt for what is not an announcement.
std::optional<std::pair<std::string, std::string>> parseAnnouncement(const std::vector<uint8_t>& bytes);

}  // namespace cb::remote_client
