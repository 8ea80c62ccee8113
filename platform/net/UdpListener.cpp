#include "platform/net/UdpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace cb::net {

UdpListener::~UdpListener() { stop(); }

bool UdpListener::start(const Endpoint& local, std::shared_ptr<DatagramInbox> inbox, size_t maxDatagram) {
  stop();
  socket_ = UdpSocket::open();
  if (!socket_.isOpen() || !socket_.bind(local)) {
    setError(socket_.lastError());
    socket_.close();
    return false;
  }
  local_ = socket_.localEndpoint().value_or(local);
  // Room in the kernel for about 2,000 small datagrams (it doubles the value,
  // up to the system's cap): while the thread waits for a core, a flood fills
  // this and not the controller's place. Best effort: the default still works.
  const int room = kReceiveBufferBytes;
  ::setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    setError(std::string("eventfd: ") + std::strerror(errno));
    socket_.close();
    return false;
  }
  inbox_ = std::move(inbox);
  maxDatagram_ = maxDatagram;
  running_ = true;
  thread_ = std::thread([this] { run(); });
  return true;
}

void UdpListener::stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    // A failed write leaves the thread to notice running_ at its next wake-up (200 ms at most).
    running_ = false;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  running_ = false;
  socket_.close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
  inbox_.reset();
}

void UdpListener::run() {
  pthread_setname_np(pthread_self(), kThreadName);  // best effort: names it for top -H and the stress programs
  // A batch thread: its wake-ups do not preempt the game's frame on a shared
  // core (it runs when the frame's slice ends or the frame sleeps), yet it
  // keeps its full share of the CPU, so the linked controller is still read
  // within a frame. Best effort: refused, it stays a normal thread.
  const sched_param normal{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
  try {
    while (running_.load()) {
      pollfd fds[2] = {{socket_.fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const int ready = ::poll(fds, 2, 200);
      if (ready < 0 && errno != EINTR) {
        setError(std::string("poll: ") + std::strerror(errno));
        break;
      }
      if (fds[1].revents) break;  // stop() asked
      if (!(fds[0].revents & POLLIN)) continue;
      // Read everything waiting, up to kBurst datagrams (one call for many,
      // so a flood costs the thread little per datagram); one byte more than
      // the limit tells an oversized datagram.
      size_t read = 0;
      for (size_t got = kBatch; got == kBatch && read < kBurst && running_.load(); read += got) got = receiveBatch();
      // Then a millisecond's pause before the next read: a flood is read in
      // batches about a thousand times a second, not at each datagram (the
      // kernel's buffer holds them meanwhile), so the thread wakes, and takes
      // a core from the game, no more often than that. A controller's
      // datagram waits at most a millisecond longer, a sixteenth of the frame
      // that takes it.
      pollfd wake{wakeFd_, POLLIN, 0};
      if (read > 0 && ::poll(&wake, 1, kPauseMs) > 0) break;  // stop() asked
    }
  } catch (const std::exception& e) {
    setError(std::string("receive thread: ") + e.what());
  } catch (...) {
    setError("receive thread: unknown error");
  }
  running_ = false;
}

size_t UdpListener::receiveBatch() {
  const size_t room = maxDatagram_ + 1;
  if (buffer_.size() != room * kBatch) buffer_.assign(room * kBatch, 0);
  mmsghdr msgs[kBatch];
  iovec iov[kBatch];
  sockaddr_in from[kBatch];
  for (size_t i = 0; i < kBatch; ++i) {
    iov[i] = {buffer_.data() + i * room, room};
    from[i] = {};
    msgs[i] = {};
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
    msgs[i].msg_hdr.msg_name = &from[i];
    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
  }
  const int n = ::recvmmsg(socket_.fd(), msgs, kBatch, MSG_DONTWAIT, nullptr);
  if (n <= 0) return 0;
  const uint32_t only = onlyFrom_.load();
  uint64_t others = 0, bySize = 0, taken = 0;
  for (int i = 0; i < n; ++i) {
    // The sender first: while a controller is linked, anything from another
    // address is dropped whatever its size, before its bytes are looked at.
    const Endpoint sender{ntohl(from[i].sin_addr.s_addr), ntohs(from[i].sin_port)};
    if (only != 0 && sender.address != only) {
      ++others;
      continue;
    }
    const size_t size = msgs[i].msg_len;
    if (size == 0 || size > maxDatagram_ || (msgs[i].msg_hdr.msg_flags & MSG_TRUNC)) {
      ++bySize;
      continue;
    }
    ++taken;
    const uint8_t* b = buffer_.data() + size_t(i) * room;
    inbox_->push(Datagram{std::vector<uint8_t>(b, b + size), sender, formatIpv4(sender.address)});
  }
  // Counted once a call, not once a datagram.
  if (others) droppedFromOthers_.fetch_add(others, std::memory_order_relaxed);
  if (bySize) droppedBySize_.fetch_add(bySize, std::memory_order_relaxed);
  if (taken) received_.fetch_add(taken, std::memory_order_relaxed);
  return size_t(n);
}

void UdpListener::setError(std::string e) {
  std::lock_guard lock(errorMu_);
  error_ = std::move(e);
}

std::string UdpListener::error() const {
  std::lock_guard lock(errorMu_);
  return error_;
}

}  // namespace cb::net
