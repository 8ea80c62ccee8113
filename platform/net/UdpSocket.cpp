/*
 * Owns one non-blocking IPv4 datagram descriptor and, when set-up, sending or receiving fails,
 * keeps a text built from errno for the caller. open() makes the descriptor, bind() or connect()
 * fixes the local or remote end, and datagrams then leave through send() or sendTo() and arrive
 * through receive(). End points are swapped between host and network byte order on the way. A
 * descriptor of -1 means nothing is held, which the socket operations check before they call the
 * system.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace cb::net {
namespace {
// Port 8080 (0x1F90) is stored as the bytes 1F 90 whatever the host's own order.
sockaddr_in toSockaddr(const Endpoint& e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(e.address);
  a.sin_port = htons(e.port);
  return a;
}
Endpoint fromSockaddr(const sockaddr_in& a) { return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)}; }
}  // namespace

UdpSocket::~UdpSocket() { close(); }

// Leaves -1 in the source, so its destructor closes nothing and the descriptor keeps a single
// owner.
UdpSocket::UdpSocket(UdpSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)), error_(std::move(o.error_)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept {
  if (this != &o) {
    // The descriptor held so far would leak if it were overwritten; the self check above keeps an
    // object from closing its own.
    close();
    fd_ = std::exchange(o.fd_, -1);
    error_ = std::move(o.error_);
  }
  return *this;
}

UdpSocket UdpSocket::open() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  UdpSocket s(fd);
  if (fd < 0) s.fail("socket");
  return s;
}

bool UdpSocket::fail(const char* what) {
  error_ = fmt::format("{}: {}", what, std::strerror(errno));
  return false;
}

bool UdpSocket::bind(const Endpoint& local) {
  if (!isOpen()) return fail("bind");
  const sockaddr_in a = toSockaddr(local);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
    return fail(fmt::format("bind {}", toString(local)).c_str());
  return true;
}

bool UdpSocket::setBroadcast(bool on) {
  const int v = on ? 1 : 0;
  if (!isOpen() || ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) != 0) return fail("SO_BROADCAST");
  return true;
}

bool UdpSocket::connect(const Endpoint& remote) {
  if (!isOpen()) return fail("connect");
  const sockaddr_in a = toSockaddr(remote);
  // On a datagram socket this sends nothing: the kernel records the peer and from then on delivers
  // only datagrams from it.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
    return fail(fmt::format("connect {}", toString(remote)).c_str());
  return true;
}

bool UdpSocket::send(std::span<const uint8_t> bytes) {
  if (!isOpen()) return fail("send");
  const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n < 0) return fail("send");
  return static_cast<size_t>(n) == bytes.size();
}

bool UdpSocket::sendTo(const Endpoint& to, std::span<const uint8_t> bytes) {
  if (!isOpen()) return fail("sendto");
  const sockaddr_in a = toSockaddr(to);
  const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&a), sizeof a);
  if (n < 0) return fail(fmt::format("sendto {}", toString(to)).c_str());
  return static_cast<size_t>(n) == bytes.size();
}

std::optional<Received> UdpSocket::receive(size_t maxBytes) {
  if (!isOpen()) {
    fail("recvfrom");
    return std::nullopt;
  }
  Received r;
  r.bytes.resize(maxBytes);
  sockaddr_in from{};
  socklen_t len = sizeof from;
  // MSG_TRUNC: the return value is the datagram's full length even when cut.
  const ssize_t n = ::recvfrom(fd_, r.bytes.data(), r.bytes.size(), MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) {
    // Nothing waiting also returns nullopt, so an empty error text is what tells it from a real
    // failure.
    if (errno == EAGAIN || errno == EWOULDBLOCK) error_.clear();
    else fail("recvfrom");
    return std::nullopt;
  }
  r.fullSize = static_cast<size_t>(n);
  // With maxBytes 512, a 1400-byte datagram gives fullSize 1400 and 512 bytes, and a 100-byte one
  // shrinks the buffer to 100. A datagram with no payload (n = 0) is still a result.
  r.bytes.resize(std::min(r.fullSize, maxBytes));
  r.from = fromSockaddr(from);
  return r;
}

bool UdpSocket::waitReadable(int timeoutMs) {
  if (!isOpen()) return false;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

std::optional<Endpoint> UdpSocket::localEndpoint() const {
  if (!isOpen()) return std::nullopt;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return std::nullopt;
  return fromSockaddr(a);
}

void UdpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated close, such as the destructor's, do nothing; the system may have given the
  // old number to another file by then.
  fd_ = -1;
}

}  // namespace cb::net
