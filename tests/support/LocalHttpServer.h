#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: one thread, a POSIX socket on a
// free port, every connection answered with the text set by the test (or
// held silent, closed at once, reset, trickled a byte at a time, or streamed
// without end). It stops when destroyed; every wait and every stream in it is
// bounded in time and bytes.
//
//   LocalHttpServer s;
//   s.answerWithDate("Wed, 07 Jan 2026 10:00:00 GMT");
//   std::string url = s.url();          // "http://127.0.0.1:PORT/"
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace cb::test {

class LocalHttpServer {
 public:
  enum class Mode { Answer, Silent, Close, Reset, Trickle, EndlessHeaders, HugeBody };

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
  /// Read the request, then reset the connection (RST, no answer).
  void resetAfterRequest();
  /// The raw answer, one byte every `msPerByte` (until the client hangs up).
  void trickle(std::string raw, int msPerByte = 1000);
  /// A status line, then header lines without end (until the client hangs
  /// up; at most 256 MB or 20 s).
  void endlessHeaders();
  /// A 200 answer with this date and a body of `bytes` (until the client
  /// hangs up; at most 20 s).
  void hugeBody(const std::string& date, size_t bytes);
  int requests() const { return requests_; }
  /// Bytes the server has handed to its sockets since it started.
  size_t bytesSent() const { return sent_; }

 private:
  void run();
  void serve(int c, Mode mode, const std::string& raw);
  bool sendAll(int c, const char* data, size_t n, std::chrono::steady_clock::time_point deadline);
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<size_t> sent_{0};
  int msPerByte_ = 1000;
  size_t bodyBytes_ = 0;
  mutable std::mutex m_;
  Mode mode_ = Mode::Answer;
  std::string raw_;
  std::thread thread_;
};

}  // namespace cb::test
