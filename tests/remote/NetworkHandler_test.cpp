// The link over real UDP sockets on loopback: announcements, the link rules,
// one datagram a frame, floods (strangers' too) and sizes, quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"
#include "session/GameManager.h"
#include "tests/remote/LinkFixture.h"

namespace cb::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST_F(LinkTest, AnnouncesTheProfileAndAppNameEveryTwoSecondsWhileNotLinked) {
  startLink();
  advance(1.9, 1.0 / 60.0);
  EXPECT_FALSE(receive(phoneA, 20)) << "nothing before the first 2 s";
  advance(0.2, 1.0 / 60.0);
  EXPECT_EQ(receive(phoneA), "CARCityBus");
  advance(2.0, 1.0 / 60.0);
  EXPECT_EQ(receive(phoneA), "CARCityBus");
  connect(phoneA);
  EXPECT_EQ(receive(phoneA), "Acknowledge");
  advance(5.0, 1.0 / 60.0);
  EXPECT_FALSE(receive(phoneA, 50)) << "no announcements while linked";
}

TEST_F(LinkTest, TheFirstControllerTakesTheLinkAndTheOtherIsIgnoredUntilItLeaves) {
  startLink();
  connect(phoneA);
  EXPECT_EQ(receive(phoneA), "Acknowledge");
  ASSERT_TRUE(handler()->connected_);
  EXPECT_EQ(handler()->client_ip, "127.0.0.2");

  // B's "Connect" and data are dropped before they are looked at; A's data drives.
  frames(3);
  send(phoneB, "Connect");
  send(phoneB, Bytes{1, 0});
  send(phoneA, Bytes{0, 1});
  // B's two were read before A's (one socket, in order) and never queued.
  ASSERT_TRUE(waitQueued(1));
  EXPECT_EQ(receiver()->pending(), 1u);
  EXPECT_EQ(receiver()->droppedFromOthers(), 2u);
  frames(3);
  EXPECT_FALSE(receive(phoneB, 50)) << "no reply to the second controller";
  EXPECT_EQ(handler()->client_ip, "127.0.0.2");
  EXPECT_EQ(car()->race_, 0);
  EXPECT_EQ(car()->break_, 1);

  // A leaves; B's next "Connect" takes the free link.
  send(phoneA, "Disconnect");
  ASSERT_TRUE(waitQueued(1));
  frame();
  EXPECT_FALSE(handler()->connected_);
  EXPECT_EQ(handler()->client_ip, "null");
  frames(3);
  connect(phoneB);
  EXPECT_EQ(receive(phoneB), "Acknowledge");
  EXPECT_EQ(handler()->client_ip, "127.0.0.3");
}

TEST_F(LinkTest, ConnectWhileAnAnnouncementIsInFlightLinksButItsAcknowledgeIsDropped) {
  startLink();
  send(phoneA, "Connect");
  ASSERT_TRUE(waitQueued(1));
  sender()->bcast_timer = sender()->BroadCastTime;  // this frame announces
  frame();
  EXPECT_TRUE(handler()->connected_) << "the link counts as connected";
  EXPECT_EQ(sender()->droppedWhileBusy(), 1);
  EXPECT_EQ(receive(phoneA), "CARCityBus");
  EXPECT_FALSE(receive(phoneA, 50)) << "no Acknowledge for that Connect";
  // The controller asks again: now it is answered.
  frames(3);
  connect(phoneA);
  EXPECT_EQ(receive(phoneA), "Acknowledge");
}

TEST_F(LinkTest, DisconnectWhileNotLinkedChangesNothing) {
  startLink();
  send(phoneA, "Disconnect");
  ASSERT_TRUE(waitQueued(1));
  frame();
  EXPECT_FALSE(handler()->connected_);
  EXPECT_EQ(handler()->client_ip, "") << "still never linked";
  EXPECT_FALSE(receive(phoneA, 50));
}

TEST_F(LinkTest, DataWhileNotLinkedIsDropped) {
  startLink();
  send(phoneA, Bytes{1, 0});
  ASSERT_TRUE(waitQueued(1));
  frame();
  EXPECT_EQ(car()->race_, 0);
}

TEST_F(LinkTest, ShakeOnlyWritesALogLine) {
  startLink();
  LogCapture log;
  send(phoneA, "Shake");
  ASSERT_TRUE(waitQueued(1));
  frame();
  EXPECT_TRUE(log.contains("Shake"));
  EXPECT_FALSE(handler()->connected_);
}

TEST_F(LinkTest, ControlWordsAreExactAndCaseSensitive) {
  startLink();
  for (const char* w : {"connect", "Connect ", "CONNECT", "Connec"}) send(phoneA, std::string(w));
  ASSERT_TRUE(waitQueued(4));
  frames(4);
  EXPECT_FALSE(handler()->connected_);
}

TEST_F(LinkTest, QuittingWithoutAControllerSendsNothing) {
  startLink();
  advance(1.0, 1.0 / 60.0);
  engine->applicationQuit();
  EXPECT_FALSE(receive(phoneA, 100));
  EXPECT_FALSE(receiver()->listening()) << "the thread ended and the socket closed";
}

TEST_F(LinkTest, QuittingWhileLinkedTellsTheController) {
  startLink();
  connect(phoneA);
  ASSERT_EQ(receive(phoneA), "Acknowledge");
  engine->applicationQuit();
  EXPECT_EQ(receive(phoneA), "Disconnect");
  EXPECT_FALSE(handler()->connected_);
}

TEST_F(LinkTest, ABurstIsHandledOneDatagramAFrameInArrivalOrder) {
  startLink();
  connect(phoneA);
  for (uint8_t k = 1; k <= 6; ++k) send(phoneA, Bytes{k, 0});
  ASSERT_TRUE(waitQueued(6));
  for (int k = 1; k <= 6; ++k) {
    frame();
    EXPECT_EQ(car()->race_, k);
    EXPECT_EQ(receiver()->pending(), size_t(6 - k));
  }
}

TEST_F(LinkTest, WhilePausedAtTimeScaleZeroNothingIsAnnouncedButAKnownGameCanBeLinked) {
  startLink();
  Time::setTimeScale(0.f);
  advance(6.0, 1.0 / 60.0);
  EXPECT_FALSE(receive(phoneA, 50)) << "no announcements at time scale 0";
  connect(phoneA);
  EXPECT_EQ(receive(phoneA), "Acknowledge");
  EXPECT_TRUE(handler()->connected_);
}

TEST_F(LinkTest, AFloodOfDatagramsKeepsTheQueueBoundedAndTheLinkWorking) {
  startLink();
  connect(phoneA);
  ASSERT_EQ(receive(phoneA), "Acknowledge");
  for (int i = 0; i < 100000; ++i) (void)phoneA.sendTo(game, Bytes{1, 0});
  // The thread keeps reading; what does not fit is counted, never stored.
  ASSERT_TRUE(waitReal([&] { return receiver()->droppedFull() > 0; }, 5000));
  // Until the thread has read what the kernel still held.
  uint64_t seen = 0;
  ASSERT_TRUE(waitReal([&] {
    const uint64_t now = receiver()->droppedFull();
    const bool still = now == seen;
    seen = now;
    if (!still) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return still;
  }, 5000));
  const size_t bound = receiver()->pending();
  EXPECT_LE(bound, 1024u);
  EXPECT_GE(bound, 1000u) << "the queue filled to its bound";
  // One a frame drains it, and the controller's next words are heard again.
  LogCapture log;
  frames(1100);
  EXPECT_TRUE(log.contains("datagram(s) dropped")) << "the log hears of the flood";
  EXPECT_EQ(receiver()->pending(), 0u);
  send(phoneA, "Disconnect");
  ASSERT_TRUE(waitQueued(1));
  frame();
  EXPECT_FALSE(handler()->connected_);
}

TEST_F(LinkTest, DatagramsQueuedFromOthersBeforeTheLinkGoUnreadOnceItIsTaken) {
  startLink();
  send(phoneA, "Connect");
  for (int i = 0; i < 10; ++i) send(phoneB, Bytes{1, 0});
  send(phoneA, Bytes{0, 1});
  ASSERT_TRUE(waitQueued(12));
  frame();  // A's "Connect"
  ASSERT_TRUE(handler()->connected_);
  frame();  // B's ten are passed over; A's pedals are this frame's datagram
  EXPECT_EQ(car()->break_, 1);
  EXPECT_EQ(receiver()->pending(), 0u);
  EXPECT_EQ(receiver()->droppedFromOthers(), 10u);
}

// Strangers flood the port with "Connect", data and garbage from two
// addresses while the linked controller drives: the link stays with it, and
// each of its datagrams is the next one the game handles.
TEST_F(LinkTest, AStrangersFloodNeitherTakesTheLinkNorCrowdsOutTheLinkedController) {
  startLink();
  connect(phoneA);
  ASSERT_EQ(receive(phoneA), "Acknowledge");
  frame();  // from this frame on only the controller's datagrams are taken
  send(phoneA, Bytes{100, 0});
  ASSERT_TRUE(waitQueued(1));
  frame();
  net::UdpSocket phoneC = net::UdpSocket::open();
  ASSERT_TRUE(phoneC.bind({*net::parseIpv4("127.0.0.4"), 0}));
  LogCapture log;
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread flood;
  struct Join {  // a failed assertion still stops and joins the flood
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } join{stop, flood};
  flood = std::thread([&] {
    const std::vector<Bytes> words = {Bytes{'C', 'o', 'n', 'n', 'e', 'c', 't'}, Bytes{1, 1}, Bytes{0, 0, 0x80, 0x7f},
                                      Bytes(300, 0xab), Bytes{}, Bytes(600, 0xcd)};
    for (int i = 0; i < 100000 && !stop.load(); ++i) {
      (void)(i % 2 ? phoneB : phoneC).sendTo(game, words[size_t(i) % words.size()]);
      sent.fetch_add(1);
    }
  });
  // A loaded machine may keep the flood's thread or the receive thread off a
  // core for seconds; the wait is long but bounded.
  ASSERT_TRUE(waitReal([&] { return receiver()->droppedFromOthers() > 0; }, 30000))
      << "the flood never arrived (" << sent.load() << " sent)";
  // The kernel may lose some of the controller's datagrams when the flood
  // fills the socket's buffer, as a real network under a flood would; the
  // controller streams, so it sends again until its value is driven.
  for (uint8_t k = 1; k <= 30; ++k) {
    const uint8_t race = uint8_t(100 + k);
    bool driven = false;
    for (int tries = 0; tries < 400 && !driven; ++tries) {
      send(phoneA, Bytes{race, uint8_t(k % 2)});
      waitReal([&] { return receiver()->pending() > 0; }, 5);
      MainThread::drain();
      frame();
      ASSERT_GT(car()->race_, 100) << "a stranger's pedals were driven";
      driven = car()->race_ == race;
    }
    ASSERT_TRUE(driven) << "the controller's datagram " << int(k) << " was crowded out";
    EXPECT_EQ(car()->break_, k % 2);
    EXPECT_EQ(handler()->client_ip, "127.0.0.2");
  }
  // The flood is bounded and ends by itself, or here.
  stop = true;
  flood.join();
  EXPECT_EQ(receiver()->droppedFull(), 0u) << "no stranger's datagram took a place in the queue";
  EXPECT_EQ(receiver()->droppedBySize(), 0u) << "strangers' empty and oversized datagrams count as strangers'";
  EXPECT_FALSE(log.contains("datagram(s) dropped")) << "a stranger's datagrams go without a log line";
  EXPECT_TRUE(handler()->connected_);
  EXPECT_FALSE(receive(phoneB, 20)) << "no stranger was answered";
}

TEST_F(LinkTest, EmptyAndOversizedDatagramsAreDroppedBeforeTheyAreRead) {
  startLink();
  std::string big = "Connect" + std::string(600, ' ');
  send(phoneA, big);
  send(phoneA, Bytes{});
  ASSERT_TRUE(waitReal([&] { return receiver()->droppedBySize() == 2; }));
  frames(2);
  EXPECT_FALSE(handler()->connected_);
  EXPECT_EQ(receiver()->pending(), 0u);
}

TEST_F(LinkTest, TheDisconnectButtonShowsWhileLinkedAndDropsTheLink) {
  startLink();
  GameObject* btn = handler()->disconnect_btn.get();
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ(handler()->Control_obj.get(), GameObject::Find("CarHandler")) << "found by obj_Name";
  EXPECT_EQ(handler()->cs_car.get(), car());
  EXPECT_FALSE(btn->activeSelf());
  connect(phoneA);
  ASSERT_EQ(receive(phoneA), "Acknowledge");
  frame();
  EXPECT_TRUE(btn->activeSelf());
  handler()->PressDisconnect();
  EXPECT_EQ(receive(phoneA), "Disconnect");
  EXPECT_FALSE(handler()->connected_);
  EXPECT_EQ(handler()->client_ip, "null");
  frame();
  EXPECT_FALSE(btn->activeSelf());
  advance(2.1, 1.0 / 60.0);
  EXPECT_EQ(receive(phoneA), "CARCityBus") << "announcements resume";
}

TEST_F(LinkTest, ASecondHandlerDestroysItsObjectAndTheFirstSurvivesLoads) {
  startLink(R"(, {"name": "Handler2", "components": [{"type": "NetworkHandler"}, {"type": "UdpReceiver"}]})");
  frame();
  EXPECT_EQ(GameObject::Find("Handler2"), nullptr);
  EXPECT_EQ(NetworkHandler::instance.get(), handler());
  EXPECT_TRUE(handler()->gameObject().survivesLoad());
}

TEST_F(LinkTest, APortInUseLeavesTheGamePlayingWithoutTheLink) {
  net::UdpSocket squatter = net::UdpSocket::open();
  ASSERT_TRUE(squatter.bind(game));
  LogCapture log;
  loadSceneText(R"({"objects": [{"name": "Handler", "components": [
    {"type": "NetworkHandler"}, {"type": "UdpSender"}, {"type": "UdpReceiver"}]}]})");
  frames(3);
  ASSERT_NE(NetworkHandler::instance.get(), nullptr);
  EXPECT_FALSE(NetworkHandler::instance->receiver_->listening());
  EXPECT_TRUE(log.contains("playing without it"));
}

TEST_F(LinkTest, OutsideViewerModeNoPortIsOpenedAndNothingIsAnnounced) {
  GameManager::Instance().isVRmode = false;
  loadSceneText(R"({"objects": [{"name": "Handler", "components": [
    {"type": "NetworkHandler"}, {"type": "UdpSender"}, {"type": "UdpReceiver"}]}]})");
  advance(5.0, 1.0 / 60.0);
  EXPECT_FALSE(NetworkHandler::instance->receiver_->listening());
  EXPECT_FALSE(receive(phoneA, 50));
  // Choosing viewer mode opens it.
  GameManager::Instance().isVRmode = true;
  frame();
  EXPECT_TRUE(NetworkHandler::instance->receiver_->listening());
  advance(2.1, 1.0 / 60.0);
  EXPECT_TRUE(receive(phoneA).has_value());
  // Leaving it with no controller linked closes the socket again.
  GameManager::Instance().isVRmode = false;
  frame();
  EXPECT_FALSE(NetworkHandler::instance->receiver_->listening());
}

}  // namespace
}  // namespace cb::test
