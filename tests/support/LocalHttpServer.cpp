#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace cb::test {

LocalHttpServer::LocalHttpServer() {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0)
    throw std::runtime_error("bind/listen");
  socklen_t len = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  answerWithDate("");
  thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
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
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192 &&
           std::chrono::steady_clock::now() < until && !stop_) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    if (mode == Mode::Silent) {
      held.push_back(c);
      continue;
    }
    size_t sent = 0;
    while (sent < raw.size()) {
      const ssize_t n = ::send(c, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(c, SHUT_WR);
    ::close(c);
  }
  for (int c : held) ::close(c);
}

}  // namespace cb::test
