#pragma once
// A non-blocking IPv4 UDP socket over the POSIX API. Move-only; closes itself.
// Every operation that can fail returns a result the caller must look at and
// leaves the reason in lastError(); nothing throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/Ipv4.h"

namespace cb::net {

/// One received datagram and where it came from.
struct Received {
  std::vector<uint8_t> bytes;  ///< at most the buffer size asked for
  Endpoint from;
  size_t fullSize = 0;         ///< the datagram's real length (> bytes.size() when cut)
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(UdpSocket&& o) noexcept;
  UdpSocket& operator=(UdpSocket&& o) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  /// A new non-blocking socket; check isOpen().
  static UdpSocket open();

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& lastError() const { return error_; }

  /// Binds to a local end point (address 0 = every local address; port 0 = any free port).
  [[nodiscard]] bool bind(const Endpoint& local);
  /// Permits sending to a broadcast address.
  [[nodiscard]] bool setBroadcast(bool on);
  /// Sets the default destination used by send().
  [[nodiscard]] bool connect(const Endpoint& remote);
  /// Sends one whole datagram to the default destination / to `to`. False when
  /// it could not be sent now (no route, would block, closed).
  [[nodiscard]] bool send(std::span<const uint8_t> bytes);
  [[nodiscard]] bool sendTo(const Endpoint& to, std::span<const uint8_t> bytes);
  /// Takes one waiting datagram without blocking, cut to `maxBytes`; nullopt
  /// when none waits (or on an error, then lastError() says which).
  std::optional<Received> receive(size_t maxBytes);
  /// Waits up to `timeoutMs` for a datagram to read; true when one waits.
  bool waitReadable(int timeoutMs);
  /// The bound local end point (after bind), or nullopt.
  std::optional<Endpoint> localEndpoint() const;
  void close();

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  bool fail(const char* what);

  int fd_ = -1;
  std::string error_;
};

}  // namespace cb::net
