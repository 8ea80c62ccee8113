/*
 * Answers HTTP clients on loopback from one background thread, with either a normal reply or a
 * chosen kind of misbehaviour. The test's thread picks the behaviour under m_, and run() copies it
 * for each connection it accepts, reads the request head and hands over to serve(), which closes
 * the socket. Connections are handled one after another, so a slow reply delays the next client.
 * Waits are cut into polls of at most 20 ms, which lets the destructor's stop flag end them soon.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace cb::test {

LocalHttpServer::LocalHttpServer() {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back the one it chose.
  a.sin_port = 0;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0)
    throw std::runtime_error("bind/listen");
  socklen_t len = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Sets a complete default reply before the thread starts, so even the first connection finds
  // one.
  answerWithDate("");
  thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The thread must be joined before listen_ is closed, because run() polls that descriptor until
  // it sees the flag.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listen_);
}

std::string LocalHttpServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void LocalHttpServer::answer(std::string raw) {
  std::lock_guard lock(m_);
  mode_ = Mode::Answer;
  raw_ = std::move(raw);
}

void LocalHttpServer::answerWithDate(const std::string& date) {
  std::string r = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\nConnection: close\r\n";
  if (!date.empty()) r += "Date: " + date + "\r\n";
  answer(r + "\r\nok");
}

void LocalHttpServer::silent() {
  std::lock_guard lock(m_);
  mode_ = Mode::Silent;
}

void LocalHttpServer::closeAtOnce() {
  std::lock_guard lock(m_);
  mode_ = Mode::Close;
}

void LocalHttpServer::resetAfterRequest() {
  std::lock_guard lock(m_);
  mode_ = Mode::Reset;
}

void LocalHttpServer::trickle(std::string raw, int msPerByte) {
  std::lock_guard lock(m_);
  mode_ = Mode::Trickle;
  raw_ = std::move(raw);
  msPerByte_ = msPerByte;
}

void LocalHttpServer::endlessHeaders() {
  std::lock_guard lock(m_);
  mode_ = Mode::EndlessHeaders;
}

void LocalHttpServer::hugeBody(const std::string& date, size_t bytes) {
  std::lock_guard lock(m_);
  mode_ = Mode::HugeBody;
  // raw_ holds only the head; serve() generates the body from bodyBytes_, so a huge one is never
  // held in memory.
  raw_ = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(bytes) +
         "\r\nConnection: close\r\nDate: " + date + "\r\n\r\n";
  bodyBytes_ = bytes;
}

// Sends everything, or gives up when the client hangs up, the deadline passes
// or the server stops.
bool LocalHttpServer::sendAll(int c, const char* data, size_t n, std::chrono::steady_clock::time_point deadline) {
  size_t done = 0;
  while (done < n) {
    if (stop_ || std::chrono::steady_clock::now() >= deadline) return false;
    pollfd q{c, POLLOUT, 0};
    if (::poll(&q, 1, 20) <= 0) continue;
    if (q.revents & (POLLERR | POLLHUP)) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. MSG_DONTWAIT keeps a full buffer from blocking past the
    // deadline; such a send goes back to the poll.
    const ssize_t k = ::send(c, data + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (k <= 0) return false;
    done += static_cast<size_t>(k);
    sent_ += static_cast<size_t>(k);
  }
  return true;
}

void LocalHttpServer::serve(int c, Mode mode, const std::string& raw) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole reply, however many sendAll() calls it takes.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  switch (mode) {
    case Mode::Reset: {
      const linger hard{1, 0};  // close with RST
      ::setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      break;
    }
    case Mode::Trickle: {
      int ms;
      {
        std::lock_guard lock(m_);
        ms = msPerByte_;
      }
      for (size_t i = 0; i < raw.size(); ++i) {
        if (!sendAll(c, raw.data() + i, 1, deadline)) break;
        // Wait for the next byte; a client that hung up ends it early.
        const auto next = Clock::now() + std::chrono::milliseconds(ms);
        bool gone = false;
        while (!gone && !stop_ && Clock::now() < next) {
          pollfd q{c, POLLIN, 0};
          char b;
          if (::poll(&q, 1, 20) > 0 && ::recv(c, &b, 1, MSG_DONTWAIT) <= 0) gone = true;
        }
        if (gone) break;
      }
      break;
    }
    case Mode::EndlessHeaders: {
      const std::string status = "HTTP/1.1 200 OK\r\n";
      if (!sendAll(c, status.data(), status.size(), deadline)) break;
      // Each line is 112 bytes, so a block of 64 is 7,168. No blank line is ever sent, so the head
      // never ends; the 256 MiB cap bounds a client that keeps reading.
      const std::string line = "X-Filler: " + std::string(100, 'x') + "\r\n";
      std::string block;
      for (int i = 0; i < 64; ++i) block += line;
      for (size_t total = 0; total < (size_t(256) << 20); total += block.size())
        if (!sendAll(c, block.data(), block.size(), deadline)) break;
      break;
    }
    case Mode::HugeBody: {
      size_t bytes;
      {
        std::lock_guard lock(m_);
        bytes = bodyBytes_;
      }
      if (!sendAll(c, raw.data(), raw.size(), deadline)) break;
      const std::string chunk(64 * 1024, 'x');
      // The last chunk is cut to fit: 100,000 bytes go out as 65,536 and then 34,464.
      for (size_t total = 0; total < bytes; total += chunk.size())
        if (!sendAll(c, chunk.data(), std::min(chunk.size(), bytes - total), deadline)) break;
      break;
    }
    default: {
      sendAll(c, raw.data(), raw.size(), deadline);
      ::shutdown(c, SHUT_WR);
      break;
    }
  }
  ::close(c);
}

void LocalHttpServer::run() {
  std::vector<int> held;  // silent connections, closed when the server stops
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int c = ::accept(listen_, nullptr, nullptr);
    if (c < 0) continue;
    ++requests_;
    Mode mode;
    std::string raw;
    {
      // Copying lets the lock go before any network work, so a test can change the behaviour while
      // a reply is still being sent.
      std::lock_guard lock(m_);
      mode = mode_;
      raw = raw_;
    }
    if (mode == Mode::Close) {
      ::close(c);
      continue;
    }
    // Read the request head (bounded: 8 KiB or 1 s).
    std::string head;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    char buf[1024];
    // The whole head is searched each time because the blank line may be split between two reads.
    // When the limit, the timeout or a hang-up ends the loop early, the chosen behaviour still
    // follows.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192 &&
           std::chrono::steady_clock::now() < until && !stop_) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    // The socket stays open without a byte sent, so the client has to rely on its own timeout.
    if (mode == Mode::Silent) {
      held.push_back(c);
      continue;
    }
    serve(c, mode, raw);
  }
  for (int c : held) ::close(c);
}

}  // namespace cb::test
