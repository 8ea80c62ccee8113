#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: one thread, a POSIX socket on a
// free port, every connection answered with the text set by the test (or
// held silent, or closed at once). It stops when destroyed; every wait in it
// is bounded.
//
//   LocalHttpServer s;
//   s.answerWithDate("Wed, 07 Jan 2026 10:00:00 GMT");
//   std::string url = s.url();          // "http://127.0.0.1:PORT/"
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace cb::test {

class LocalHttpServer {
 public:
  enum class Mode { Answer, Silent, Close };

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string url() const;
  int port() const { return port_; }

  /// The raw bytes sent to every request from now on.
  void answer(std::string raw);
  /// A 200 answer carrying this "Date" header (none when empty).
  void answerWithDate(const std::string& date);
  void silent();          ///< read the request, never answer
  void closeAtOnce();     ///< accept and close
  int requests() const { return requests_; }

 private:
  void run();
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex m_;
  Mode mode_ = Mode::Answer;
  std::string raw_;
  std::thread thread_;
};

}  // namespace cb::test
