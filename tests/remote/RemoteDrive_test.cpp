// The career scene in viewer mode, driven over loopback UDP by the controller
// side that citybus-remote uses: it hears the game, links, and the bus moves
// forward and turns through the vehicle input adapter.
#include <gtest/gtest.h>

#include <cmath>

#include "app/lib/AutopilotRun.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "remote/CarHandler.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/omni.h"
#include "tests/remote/LinkFixture.h"
#include "tools/citybus-remote/RemoteClient.h"

namespace cb::test {
namespace {

// These tests link a RemoteClient on one loopback address to the game's NetworkHandler on another
// and read the outcome from omni, the bus's transform and the pause panel. Each test opens the
// client, loads the scene, connects, and polls until the link is acknowledged before it sends any
// input. Messages go through deliver, which waits in real time for the packet and then handles it
// on the test's thread, while the bus moves in simulated time through advance. The omni values are
// shared state that outlives a scene, so they are reset before and after each test.
class RemoteDrive : public LinkTest {
 protected:
  RemoteDrive() {
    selectCareerLevel(0);
    GameManager::Instance().isVRmode = true;
    omni::reset();
    phoneA.close();  // the controller program takes the phone's address
  }
  ~RemoteDrive() override { omni::reset(); }

  // Sends through `send`, waits until the game's thread has queued it, runs a frame.
  template <class F>
  void deliver(F send) {
    NetworkHandler* h = NetworkHandler::instance.get();
    // A fatal assertion returns from this helper only, so the calling test still runs its next
    // line after a failure here.
    ASSERT_NE(h, nullptr);
    // Counted before sending because the wait is for growth: with 2 packets already queued, it
    // ends once there are 3.
    const size_t before = h->receiver_->pending();
    send();
    ASSERT_TRUE(waitReal([&] { return h->receiver_->pending() > before; }));
    MainThread::drain();
    frame();
  }
  GameObject* bus() const { return GameObject::FindWithTag("Player"); }
  // The remainder lies between -180 and 180, so crossing north does no harm: from 350 to 10 gives
  // 20, not -340. A positive result is a turn to the right.
  static float yawDelta(float a, float b) { return std::remainder(b - a, 360.f); }

  remote_client::RemoteClient client;
};

TEST_F(RemoteDrive, TheControllerFindsLinksAndDrivesTheBusForwardAndRight) {
  ASSERT_TRUE(client.open("127.0.0.2", port)) << client.error();
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  advance(2.2, 1.0 / 60.0);
  // The client takes in packets only when polled, so the condition itself has to poll or the list
  // of games would stay empty.
  ASSERT_TRUE(waitReal([&] { client.poll(0); return !client.games().empty(); }));
  EXPECT_EQ(client.games()[0].address, "127.0.0.1");
  EXPECT_EQ(client.games()[0].profile, "CAR");

  deliver([&] { client.connect("127.0.0.1", 0); });
  ASSERT_TRUE(waitReal([&] { client.poll(0); return client.linked(); })) << "no Acknowledge";

  // The level lays the bus out at its start; then the remote drives.
  advance(6.0, 1.0 / 60.0);
  GameObject* b = bus();
  ASSERT_NE(b, nullptr);
  const Vec3 p0 = b->transform().position();
  const Vec3 f0 = b->transform().forward();
  const float yaw0 = b->transform().eulerAngles().y;

  // The first flag is the throttle and the second the brake; they end up as omni::vaxis 1 and -1.
  deliver([&] { client.sendPedals(true, false); });
  deliver([&] { client.sendSteering(0.f); });
  advance(3.0, 1.0 / 60.0);
  const Vec3 p1 = b->transform().position();
  // Projecting onto the starting heading leaves out sideways drift and makes reversing negative: 6
  // units ahead and 2 aside count as 6.
  const float ahead = glm::dot(p1 - p0, f0);
  EXPECT_GT(ahead, 5.f) << "the bus drove forward";
  EXPECT_LT(std::fabs(yawDelta(yaw0, b->transform().eulerAngles().y)), 5.f) << "straight while not steering";

  const float yaw1 = b->transform().eulerAngles().y;
  // The pedals are not sent again, so the turn relies on the bus still moving from the earlier
  // message.
  deliver([&] { client.sendSteering(0.8f); });
  advance(2.5, 1.0 / 60.0);
  EXPECT_GT(yawDelta(yaw1, b->transform().eulerAngles().y), 15.f) << "steering right turns the bus right";

  deliver([&] { client.sendPedals(false, true); });
  EXPECT_EQ(omni::vaxis, -1.f);
  deliver([&] { client.disconnect(); });
  EXPECT_FALSE(NetworkHandler::instance->connected_);
  EXPECT_EQ(omni::vaxis, 0.f) << "back on the (absent) game pad";
}

TEST_F(RemoteDrive, ThePausePanelShowsWhoIsLinkedAndItsButtonDropsTheLink) {
  ASSERT_TRUE(client.open("127.0.0.2", port)) << client.error();
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  frame();
  deliver([&] { client.connect("127.0.0.1", 0); });
  ASSERT_TRUE(waitReal([&] { client.poll(0); return client.linked(); }));
  advance(6.0, 1.0 / 60.0);
  auto* gc = GameObject::Find("GameController")->GetComponent<GameController>();
  gc->GamePaused();
  frame();
  GameObject* panel = GameObject::Find("HUD/Paused");
  ASSERT_NE(panel, nullptr) << "viewer mode pauses on the level's pause panel";
  auto* status = panel->findChild("Box/Remote/Status")->GetComponent<Text>();
  EXPECT_EQ(status->text, "Remote: 127.0.0.2");
  GameObject* btn = panel->findChild("Box/Remote/Disconnect");
  ASSERT_TRUE(btn->activeInHierarchy());
  btn->GetComponent<Button>()->Press();
  EXPECT_FALSE(NetworkHandler::instance->connected_);
  // The poll comes first, so linked() is read after any waiting packet is handled. Either sign is
  // enough, since the Unlinked event is returned by a single poll.
  ASSERT_TRUE(waitReal([&] { return client.poll(0) == remote_client::Event::Unlinked || !client.linked(); }))
      << "the controller is told";
  frame();
  EXPECT_FALSE(btn->activeSelf());
  EXPECT_NE(status->text.find("Remote: waiting on port"), std::string::npos) << status->text;
}

TEST_F(RemoteDrive, TheLinkSurvivesALevelReloadAndDrivesTheNewLevelsBus) {
  ASSERT_TRUE(client.open("127.0.0.2", port)) << client.error();
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  frame();
  // Kept as a raw pointer to compare identity after the reload: the same handler must still be the
  // instance, not the copy that the new scene brings.
  NetworkHandler* first = NetworkHandler::instance.get();
  deliver([&] { client.connect("127.0.0.1", 0); });
  ASSERT_TRUE(waitReal([&] { client.poll(0); return client.linked(); }));
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");  // restart: the level's copy of the handler goes
  frames(2);
  EXPECT_EQ(NetworkHandler::instance.get(), first);
  EXPECT_TRUE(first->connected_) << "still linked";
  auto* car = GameObject::Find("CarHandler")->GetComponent<CarHandler>();
  EXPECT_EQ(first->cs_car.get(), car) << "the new level's profile handler is found by name";
  deliver([&] { client.sendPedals(true, false); });
  EXPECT_EQ(car->race_, 1);
  frame();
  EXPECT_EQ(omni::vaxis, 1.f);
}

}  // namespace
}  // namespace cb::test
