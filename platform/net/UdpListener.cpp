#include "platform/net/UdpListener.h"

#include <poll.h>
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
      // Read everything waiting; one byte more than the limit tells an oversized datagram.
      for (int burst = 0; burst < 256 && running_.load(); ++burst) {
        auto r = socket_.receive(maxDatagram_ + 1);
        if (!r) break;
        if (r->fullSize == 0 || r->fullSize > maxDatagram_) {
          droppedBySize_.fetch_add(1);
          continue;
        }
        if (const uint32_t only = onlyFrom_.load(); only != 0 && r->from.address != only) {
          droppedFromOthers_.fetch_add(1);
          continue;
        }
        received_.fetch_add(1);
        inbox_->push(Datagram{std::move(r->bytes), r->from, formatIpv4(r->from.address)});
      }
    }
  } catch (const std::exception& e) {
    setError(std::string("receive thread: ") + e.what());
  } catch (...) {
    setError("receive thread: unknown error");
  }
  running_ = false;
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
