// UDP sockets, the receive thread and its bounded queue, on loopback only.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/net/DatagramInbox.h"
#include "platform/net/Ipv4.h"
#include "platform/net/UdpListener.h"
#include "platform/net/UdpSocket.h"

namespace cb::net {
namespace {

// Sends real datagrams between loopback sockets and follows them to the main thread. A
// UdpListener's thread receives, filters by sender and size, and pushes to a DatagramInbox; pop()
// yields an item only after MainThread::drain() has delivered it. The MainThread queue is shared
// by all tests, so those that use it clear it first. Tests with a listener wait on its counters or
// the inbox size before checking, because reception runs on another thread.
const uint32_t kLoop1 = *parseIpv4("127.0.0.1");
const uint32_t kLoop2 = *parseIpv4("127.0.0.2");

// Waits (real time, bounded) until `pred` holds: the receive thread runs for real.
template <class P>
bool waitFor(P pred, int ms = 2000) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the deadline, so one that already holds returns at once without
  // sleeping.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The value is compared only when valid is true; the 0 in the refused cases is a filler.
struct AddressCase {
  const char* text;
  bool valid;
  uint32_t value;
};
class ParseIpv4 : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseIpv4, AcceptsOnlyDottedDecimal) {
  const auto& c = GetParam();
  const auto v = parseIpv4(c.text);
  // This must be fatal on a mismatch, since the optional is dereferenced below.
  ASSERT_EQ(v.has_value(), c.valid) << c.text;
  if (c.valid) {
    EXPECT_EQ(*v, c.value);
    EXPECT_EQ(formatIpv4(*v), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseIpv4,
                         ::testing::Values(AddressCase{"127.0.0.1", true, 0x7f000001u},
                                           AddressCase{"255.255.255.255", true, 0xffffffffu},
                                           AddressCase{"0.0.0.0", true, 0u},
                                           AddressCase{"192.168.1.20", true, 0xc0a80114u},
                                           AddressCase{"localhost", false, 0}, AddressCase{"", false, 0},
                                           AddressCase{"256.1.1.1", false, 0}, AddressCase{"1.2.3", false, 0},
                                           AddressCase{" 1.2.3.4", false, 0}, AddressCase{"null", false, 0},
                                           AddressCase{"::1", false, 0},
                                           AddressCase{"127.0.0.1.127.0.0.1", false, 0}));

TEST(UdpSocket, SendsAndReceivesOnLoopbackWithTheSendersAddress) {
  UdpSocket a = UdpSocket::open(), b = UdpSocket::open();
  // Port 0 lets the system pick a free port, so tests do not collide; localEndpoint() then gives
  // the real one.
  ASSERT_TRUE(a.bind({kLoop1, 0})) << a.lastError();
  ASSERT_TRUE(b.bind({kLoop2, 0})) << b.lastError();
  const Endpoint to = *b.localEndpoint();
  // The 0 and 255 bytes show that the payload is carried as raw bytes and not cut at a terminator.
  const std::vector<uint8_t> msg{'H', 'i', 0, 255};
  ASSERT_TRUE(a.sendTo(to, msg)) << a.lastError();
  ASSERT_TRUE(b.waitReadable(2000));
  auto r = b.receive(64);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes, msg);
  EXPECT_EQ(r->from, *a.localEndpoint());
  EXPECT_EQ(r->fullSize, msg.size());
  EXPECT_FALSE(b.receive(64)) << "one datagram, read once";
}

TEST(UdpSocket, ReportsTheFullLengthOfADatagramCutToTheBuffer) {
  UdpSocket a = UdpSocket::open(), b = UdpSocket::open();
  ASSERT_TRUE(b.bind({kLoop2, 0}));
  // The sender is never bound here; the system gives it a port on its first send.
  ASSERT_TRUE(a.sendTo(*b.localEndpoint(), std::vector<uint8_t>(100, 7)));
  ASSERT_TRUE(b.waitReadable(2000));
  auto r = b.receive(10);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes.size(), 10u);
  EXPECT_EQ(r->fullSize, 100u);
}

TEST(UdpSocket, BindingAPortInUseFailsWithAReason) {
  UdpSocket a = UdpSocket::open(), b = UdpSocket::open();
  ASSERT_TRUE(a.bind({kLoop1, 0}));
  EXPECT_FALSE(b.bind(*a.localEndpoint()));
  EXPECT_NE(b.lastError().find("bind"), std::string::npos) << b.lastError();
}

TEST(DatagramInbox, RefusesAndCountsWhatDoesNotFitAndKeepsOrder) {
  MainThread::clear();
  auto q = DatagramInbox::make(3);
  // With room for three, items 0, 1 and 2 are held while 3 and 4 are refused; what is already
  // queued is not pushed out.
  for (uint8_t i = 0; i < 5; ++i) q->push({{i}, {}, "x"});
  EXPECT_EQ(q->size(), 3u) << "held while handed over";
  EXPECT_EQ(q->dropped(), 2u);
  EXPECT_FALSE(q->pop()) << "nothing before the main thread's hand-off step";
  MainThread::drain();
  for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(q->pop()->bytes[0], i);
  EXPECT_FALSE(q->pop());
  EXPECT_EQ(q->size(), 0u);
  q->push({{9}, {}, "x"});
  EXPECT_EQ(q->size(), 1u) << "room again once taken";
}

TEST(DatagramInbox, ClearedOrGoneInboxesDropWhatIsStillBeingHandedOver) {
  MainThread::clear();
  auto q = DatagramInbox::make(3);
  q->push({{1}, {}, "x"});
  // Item 1 is already waiting in the MainThread queue, so clear() must also cancel that delivery,
  // or the drain would bring it back.
  q->clear();
  MainThread::drain();
  EXPECT_FALSE(q->pop());
  EXPECT_EQ(q->size(), 0u);
  q->push({{2}, {}, "x"});
  q.reset();
  MainThread::drain();  // the item's inbox is gone: nothing to deliver, nothing crashes
  EXPECT_EQ(MainThread::pending(), 0u);
}

class Listener : public ::testing::Test {
 protected:
  // Clearing comes before the listener starts, so leftover hand-offs cannot mix with this test's.
  // The phone has its own loopback address, which the tests then expect as the sender. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    MainThread::clear();
    ASSERT_TRUE(listener.start({kLoop1, 0}, inbox, 32)) << listener.error();
    ASSERT_TRUE(phone.bind({kLoop2, 0}));
  }
  void send(const std::vector<uint8_t>& b) { ASSERT_TRUE(phone.sendTo(listener.local(), b)) << phone.lastError(); }

  std::shared_ptr<DatagramInbox> inbox = DatagramInbox::make(8);
  UdpListener listener;
  UdpSocket phone = UdpSocket::open();
};

TEST_F(Listener, QueuesDatagramsWithTheirSendersAddressInOrder) {
  for (uint8_t i = 1; i <= 3; ++i) send({i, i});
  // Draining before all three have arrived would leave the later ones undelivered and their pop()
  // empty.
  ASSERT_TRUE(waitFor([&] { return inbox->size() == 3; }));
  MainThread::drain();
  for (uint8_t i = 1; i <= 3; ++i) {
    auto d = inbox->pop();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, (std::vector<uint8_t>{i, i}));
    EXPECT_EQ(d->fromText, "127.0.0.2");
  }
}

TEST_F(Listener, DropsEmptyAndOversizedDatagramsBeforeQueueingThem) {
  send({});
  send(std::vector<uint8_t>(33, 1));  // one byte over the limit
  send(std::vector<uint8_t>(32, 2));  // exactly the limit
  // Both refused datagrams and the accepted one must be accounted for before the checks; the
  // 32-byte one shows that the limit itself is allowed.
  ASSERT_TRUE(waitFor([&] { return listener.droppedBySize() == 2 && inbox->size() == 1; }));
  MainThread::drain();
  EXPECT_EQ(inbox->pop()->bytes.size(), 32u);
}

// While one address is named, another's datagrams are dropped as from
// another address whatever their size; the named one's are still sized.
TEST_F(Listener, WhileOneAddressIsNamedOthersAreDroppedBeforeTheirSizeIsJudged) {
  UdpSocket stranger = UdpSocket::open();
  ASSERT_TRUE(stranger.bind({*parseIpv4("127.0.0.3"), 0}));
  listener.onlyFrom(kLoop2);
  // The first two would fail the size check and the third would pass it, yet all three must count
  // as coming from another address.
  for (const auto& b : {std::vector<uint8_t>{}, std::vector<uint8_t>(33, 1), std::vector<uint8_t>{1, 0}})
    ASSERT_TRUE(stranger.sendTo(listener.local(), b));
  send({});
  send({7, 7});
  ASSERT_TRUE(waitFor([&] { return listener.droppedFromOthers() == 3 && inbox->size() == 1; }));
  // Had size been judged first, the stranger's empty and 33-byte datagrams would have made this 3.
  EXPECT_EQ(listener.droppedBySize(), 1u) << "only the named sender's empty datagram";
  MainThread::drain();
  auto d = inbox->pop();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bytes, (std::vector<uint8_t>{7, 7}));
  EXPECT_EQ(d->fromText, "127.0.0.2");
}

TEST_F(Listener, AFloodKeepsTheQueueAtItsBoundAndCountsTheRest) {
  const int n = 20000;
  // A send may fail under such a flood, and the || true lets that pass; the checks below rest on
  // what the listener received, not on n.
  for (int i = 0; i < n; ++i) ASSERT_TRUE(phone.sendTo(listener.local(), std::vector<uint8_t>{1, 0}) || true);
  // Whatever the kernel kept reached the thread; the queue never holds more than its bound.
  ASSERT_TRUE(waitFor([&] { return listener.received() > 8 && inbox->dropped() == listener.received() - 8; }));
  // Nothing is drained or popped in this test, so the first eight keep their places: 5000 received
  // would mean 4992 dropped.
  EXPECT_EQ(inbox->size(), 8u);
  EXPECT_EQ(MainThread::pending(), 8u) << "only what is held was handed over";
}

TEST_F(Listener, StopsPromptlyAndCanStartAgain) {
  // Copied before the stop so that the restart asks for the same concrete port instead of a fresh
  // one from port 0.
  const Endpoint at = listener.local();
  listener.stop();
  EXPECT_FALSE(listener.running());
  // The port is free again at once: the socket was closed.
  ASSERT_TRUE(listener.start(at, inbox, 32)) << listener.error();
  send({9});
  ASSERT_TRUE(waitFor([&] { return inbox->size() == 1; }));
}

}  // namespace
}  // namespace cb::net
