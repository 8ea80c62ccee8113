// HTTP GET against a real server on 127.0.0.1: headers, errors, timeouts, the
// body cap and the hand-off of the answer to the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/MainThread.h"
#include "platform/web/HttpClient.h"
#include "tests/support/LocalHttpServer.h"

namespace cb::web {
namespace {

using test::LocalHttpServer;

// Short limits keep the failing cases fast. The other fields keep their defaults, including the
// body cap that the failure test compares against.
HttpRequest quick(const std::string& url) {
  HttpRequest q;
  q.url = url;
  q.connectTimeoutMs = 500;
  q.totalTimeoutMs = 400;
  return q;
}

TEST(HttpGet, ReadsTheDateHeaderInAnyCase) {
  LocalHttpServer s;
  // Upper-case name and spaces on both sides of the value: the lookup has to ignore case, and the
  // value has to come back trimmed.
  s.answer("HTTP/1.1 200 OK\r\nDATE:   Wed, 07 Jan 2026 10:00:00 GMT  \r\nContent-Length: 2\r\n\r\nok");
  const HttpResponse r = get(quick(s.url()));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("date").value_or(""), "Wed, 07 Jan 2026 10:00:00 GMT");
  EXPECT_EQ(r.header("Date").value_or(""), "Wed, 07 Jan 2026 10:00:00 GMT");
  // A missing header gives an empty optional, which the caller can tell from a header with no
  // value.
  EXPECT_FALSE(r.header("x-missing"));
  EXPECT_EQ(r.body, "ok");
}

// A server behaviour that has to make the request fail. A plain function pointer is enough because
// the lambdas in the table capture nothing.
struct Failure {
  const char* name;
  void (*setUp)(LocalHttpServer&);
};
class HttpGetFails : public ::testing::TestWithParam<Failure> {};

TEST_P(HttpGetFails, WithAReasonAndWithinItsTimeouts) {
  LocalHttpServer s;
  // The server has to know its behaviour before the client connects.
  GetParam().setUp(s);
  const auto t0 = std::chrono::steady_clock::now();
  const HttpResponse r = get(quick(s.url()));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  // Well above the 400 ms total limit, to leave room for a slow machine. A reply trickled out
  // piece by piece has to hit the limit too, so the limit cannot restart with each byte received.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  // The client stops reading at its caps: what a server pushes beyond them
  // is refused, not kept (a few MB sit in the kernel's socket buffers).
  EXPECT_LE(r.body.size(), HttpRequest{}.maxBodyBytes);
  // 32 MB, far less than the 100 MB one case offers, so a client that reads on and throws the data
  // away fails as well.
  EXPECT_LT(s.bytesSent(), size_t(32) << 20);
}
INSTANTIATE_TEST_SUITE_P(Server, HttpGetFails, ::testing::Values(
    Failure{"Silent", [](LocalHttpServer& s) { s.silent(); }},
    Failure{"Closes", [](LocalHttpServer& s) { s.closeAtOnce(); }},
    Failure{"Garbage", [](LocalHttpServer& s) { s.answer("\x01\x02 not http at all\r\n\r\n"); }},
    Failure{"ServerError", [](LocalHttpServer& s) {
      // A complete, well-formed answer, yet its status alone has to make the request fail and
      // supply a reason.
      s.answer("HTTP/1.1 500 Oops\r\nDate: Wed, 07 Jan 2026 10:00:00 GMT\r\nContent-Length: 0\r\n\r\n"); }},
    Failure{"HugeBody", [](LocalHttpServer& s) {
      // No length is announced, so the client cannot refuse these 204800 bytes up front and has to
      // apply its cap while reading.
      s.answer("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(200 * 1024, 'x')); }},
    Failure{"Reset", [](LocalHttpServer& s) { s.resetAfterRequest(); }},
    Failure{"OneByteASecond", [](LocalHttpServer& s) {
      s.trickle("HTTP/1.1 200 OK\r\nDate: Wed, 07 Jan 2026 10:00:00 GMT\r\nContent-Length: 0\r\n\r\n"); }},
    Failure{"EndlessHeaders", [](LocalHttpServer& s) { s.endlessHeaders(); }},
    Failure{"HundredMegabyteBody", [](LocalHttpServer& s) {
      s.hugeBody("Wed, 07 Jan 2026 10:00:00 GMT", size_t(100) << 20); }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(HttpGet, HeadersOnlyEndsWhereAHugeBodyBegins) {
  LocalHttpServer s;
  s.answer("HTTP/1.1 200 OK\r\nDate: Wed, 07 Jan 2026 10:00:00 GMT\r\nConnection: close\r\n\r\n" +
           std::string(200 * 1024, 'x'));
  HttpRequest q = quick(s.url());
  // The same 200 KB body makes a normal request fail. With this flag the request has to succeed,
  // because reading ends at the blank line after the headers.
  q.headersOnly = true;
  const HttpResponse r = get(q);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.header("date").value_or(""), "Wed, 07 Jan 2026 10:00:00 GMT");
  EXPECT_TRUE(r.body.empty());
}

TEST(HttpGet, HeadersOnlyReadsTheDateOfAHundredMegabyteAnswerAndStopsThere) {
  LocalHttpServer s;
  s.hugeBody("Wed, 07 Jan 2026 10:00:00 GMT", size_t(100) << 20);
  HttpRequest q = quick(s.url());
  q.headersOnly = true;
  const HttpResponse r = get(q);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.header("date").value_or(""), "Wed, 07 Jan 2026 10:00:00 GMT");
  EXPECT_TRUE(r.body.empty());
  // An empty body alone would not show that the transfer stopped. The server's own count does.
  EXPECT_LT(s.bytesSent(), size_t(32) << 20);
}

TEST(HttpGet, ARefusedConnectionFails) {
  std::string url;
  { LocalHttpServer s; url = s.url(); }  // the port is closed again
  // The inner block has destroyed the server, so only its address is left to connect to.
  const HttpResponse r = get(quick(url));
  EXPECT_FALSE(r.ok);
  // No answer arrived, so there is no HTTP status to report.
  EXPECT_EQ(r.status, 0);
}

TEST(HttpGet, OnlyHttpAndHttpsAreFetched) {
  LocalHttpServer s;
  // The last entry has no scheme at all and has to be refused, not completed to http.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "127.0.0.1"}) {
    const HttpResponse r = get(quick(url));
    EXPECT_FALSE(r.ok) << url;
  }
  EXPECT_EQ(s.requests(), 0);
}

TEST(HttpGetAsync, AnswersOnlyAtTheMainThreadsHandOff) {
  // The queue is shared by the whole process. Work left by an earlier test would otherwise run in
  // the drain below.
  MainThread::clear();
  LocalHttpServer s;
  s.answerWithDate("Wed, 07 Jan 2026 10:00:00 GMT");
  // Shared ownership keeps the results alive in the callback even if the bounded wait runs out and
  // the test ends first.
  auto seen = std::make_shared<std::string>();
  const auto caller = std::this_thread::get_id();
  auto onCaller = std::make_shared<bool>(false);
  getAsync(quick(s.url()), [seen, caller, onCaller](const HttpResponse& r) {
    *seen = r.header("date").value_or("none");
    *onCaller = std::this_thread::get_id() == caller;
  });
  // Bounded wait for the worker; nothing runs until the drain.
  for (int i = 0; i < 300 && inFlight() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The request is over by now, but its callback has to wait in the queue.
  EXPECT_EQ(*seen, "");
  MainThread::drain();
  EXPECT_EQ(*seen, "Wed, 07 Jan 2026 10:00:00 GMT");
  // The callback runs inside drain, so on the thread that calls it and not on the worker.
  EXPECT_TRUE(*onCaller);
}

}  // namespace
}  // namespace cb::web
