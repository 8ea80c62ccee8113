// Career stops on a small level with the real bus, driven through omni.
#include "route/BusStop.h"

#include <gtest/gtest.h>

#include "platform/car/CarSettings.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"
#include "platform/anim/Animator.h"
#include "route/Passenger.h"
#include "route/PassengerClothes.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/omni.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

// The career stop sequence is checked at two levels: the real bus is driven through a pick-up and
// a drop-off with the effects timed in simulated seconds, and a bare box is pushed through one
// stop to test only what starts a hold. In both, the stop must first arm, about 5 s after it
// wakes. A hold shows as omni::can_drive turning true, which ends the driving loops, and it makes
// the body kinematic. The bus is moved by writing omni::vaxis, the box by setting its velocity
// before each frame.
class CareerStopTest : public RouteTest {
 protected:
  void load(const std::string& extra = "") {
    loadSceneText(careerLevelScene(extra));
    bus = obj("Bus");
    ASSERT_NE(bus, nullptr);
    rb = bus->GetComponent<Rigidbody>();
    gc = obj("GameController")->GetComponent<GameController>();
    // The level's start-up has to run before the settings below, or its own choice of control mode
    // would replace the one made here.
    advance(0.5);
    GameManager::Instance().isTime = true;  // the cockpit's engine start
    // The level's control set-up chose the touch mode; drive through omni.
    CarSettings::mode = ControlMode::Joystick;
  }
  float speed() const { return glm::length(rb->velocity()); }
  float z() const { return bus->transform().position().z; }

  /// Drives like a player: throttle until `brakeAt`, then brake to a stop.
  /// Returns the seconds taken; bounded by `limit`.
  double driveTo(float brakeAt, double limit = 40.0) {
    double t = 0;
    // A hold may begin before brakeAt is reached, so both loops watch can_drive. They also share
    // t, so a limit of 40 at 0.02 s a frame allows about 2000 frames in total, not per loop.
    while (t < limit && z() < brakeAt && !omni::can_drive) {
      omni::vaxis = 1.f;
      frames(1);
      t += 0.02;
    }
    while (t < limit && !omni::can_drive) {
      // speed() is a length and cannot tell forward from backward, so the brake is let go near
      // rest instead of being kept at -1.
      omni::vaxis = speed() > 0.05f ? -1.f : 0.f;
      frames(1);
      t += 0.02;
    }
    // The axis is shared state and would otherwise keep its last value into the stop sequence and
    // the next drive.
    omni::vaxis = 0.f;
    return t;
  }

  GameObject* bus = nullptr;
  Rigidbody* rb = nullptr;
  GameController* gc = nullptr;
};

TEST_F(CareerStopTest, DrivingThroughBothStopsCompletesTheLevel) {
  load();
  auto* pickup = obj("Level0/PickUp")->GetComponent<BusStop>();
  advance(5.0);  // the stop arms 5 s after it wakes
  ASSERT_TRUE(pickup->armed());
  EXPECT_EQ(gc->Objectives_, 2);

  // Throttle ends 4 units short of the stop's centre at z 40. The bus need not halt exactly there,
  // because the hold snaps it into place.
  driveTo(36.f);
  ASSERT_TRUE(omni::can_drive) << "bus at z " << z() << " speed " << speed();
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_FALSE(GameManager::Instance().isTime) << "the timer stops for the sequence";
  // Snapped into the bay, facing the stop's way.
  EXPECT_NEAR(bus->transform().position().x, 0.f, 1e-3f);
  EXPECT_NEAR(z(), 40.f, 1e-3f);
  EXPECT_FALSE(obj("Level0/PickUp/Waiting")->activeSelf());
  EXPECT_TRUE(obj("Level0/PickUp/Stopped")->activeSelf());
  EXPECT_FALSE(obj("Controls")->activeSelf());
  EXPECT_FALSE(obj("MainCamera")->activeSelf());

  GameObject* rider = obj("Level0/PickUp/Rider0");
  GameObject* door = bus->findChild("BusModel/BusChild_0/DoorOpen");
  const Vec3 riderStart = rider->transform().position();
  // The waits add up from the start of the hold: 10.5 s, then 17.9 s, then 18.1 s, which puts the
  // last two checks on either side of its end at 18 s.
  advance(10.5);  // door open at 10 s, riders called
  EXPECT_TRUE(door->activeSelf());
  EXPECT_TRUE(rider->GetComponent<Animator>()->GetBool("walk"));
  // Half a second after the call the rider can only have gone a short way; a longer distance would
  // mean that the walk began before the door opened.
  EXPECT_LT(glm::length(rider->transform().position() - riderStart), 1.5f);
  EXPECT_EQ(gc->Objectives_, 2);

  advance(7.4);  // 17.9 s after the hold: not yet
  EXPECT_EQ(gc->Objectives_, 2);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_FALSE(rider->activeSelf()) << "boarded through the door";
  advance(0.2);  // 18.1 s
  EXPECT_EQ(gc->Objectives_, 1);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_FALSE(omni::can_drive);
  EXPECT_TRUE(GameManager::Instance().isTime);
  // This flag is static, shared by all stops: it turns false once the pick-up is done and true
  // again after the drop-off.
  EXPECT_FALSE(BusStop::pickUp);
  EXPECT_FALSE(door->activeSelf());
  EXPECT_TRUE(obj("Controls")->activeSelf());
  EXPECT_TRUE(obj("Level0/DropOff")->activeInHierarchy());

  advance(5.0);  // the drop-off arms
  driveTo(96.f);
  ASSERT_TRUE(omni::can_drive) << "bus at z " << z();
  GameObject* leaver = obj("Level0/DropOff/Stopped/Leaver0");
  ASSERT_NE(leaver, nullptr);
  EXPECT_FALSE(leaver->GetComponent<PassengerDrop>()->shown()) << "not drawn inside the bus";
  advance(17.9);  // 5 + 3 + 2 + 8 (bus 0), just short
  EXPECT_EQ(gc->Objectives_, 1);
  EXPECT_TRUE(leaver->GetComponent<PassengerDrop>()->drop1) << "walked out through the door";
  EXPECT_TRUE(leaver->GetComponent<PassengerDrop>()->shown()) << "drawn from the door on";
  EXPECT_GT(leaver->transform().position().x, 2.f);
  advance(0.2);
  EXPECT_EQ(gc->Objectives_, 0);
  EXPECT_TRUE(gc->finished());
  EXPECT_EQ(Prefs::GetInt(keys::Coins, 0), 100);
  EXPECT_EQ(Prefs::GetInt(keys::Level(1), 0), 1);
  EXPECT_TRUE(BusStop::pickUp) << "the next level starts with a pick-up";
}

// A plain sliding body stands in for the bus where only the zone's rule counts.
class StopZoneTest : public RouteTest {
 protected:
  // The zone is 10 long around z 0, so it spans -5 to 5. The body is 4 long and centred at -8, so
  // its front is at -6 and it waits outside while the stop arms.
  void build(const std::string& tag) {
    stop = GameObject::Create("Stop");
    stop->transform().setPosition({0, 1, 0});
    stopComp = stop->AddComponent<BusStop>();
    addBox(stop, {6, 2, 10}, true);
    GameObject::Create("Waiting", stop);
    GameObject::Create("Stopped", stop)->SetActive(false);
    body = GameObject::Create("Body");
    body->tag = tag;
    body->transform().setPosition({0, 1, -8});
    rb = body->AddComponent<Rigidbody>();
    // There is no floor in this scene, so gravity would pull the body down out of the zone.
    rb->useGravity = false;
    rb->mass = 1000;
    addBox(body, {2, 1, 4}, false);
    frames(1);
    advance(5.1);  // armed
    ASSERT_TRUE(stopComp->armed());
  }
  // Velocity is set again before every frame so that nothing slows the body on its way. At 2 units
  // a second for 4 s it covers 8 units, from z -8 to 0. The loop ends early if a hold starts.
  void slide(float v, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02) && !omni::can_drive; ++i) {
      rb->setVelocity({0, 0, v});
      frames(1);
    }
  }
  GameObject* stop = nullptr;
  BusStop* stopComp = nullptr;
  GameObject* body = nullptr;
  Rigidbody* rb = nullptr;
};

class RollThroughTest : public StopZoneTest, public ::testing::WithParamInterface<float> {};

TEST_P(RollThroughTest, AtHoldSpeedOrFasterStartsNothing) {
  build("Player");
  const float v = GetParam();
  // Long enough to carry the body right through the 10-unit zone.
  slide(v, 20.0 / v);
  // A run of 20 units from -8 ends near z 12. A body caught by the stop would have been snapped
  // back to z 0 instead.
  EXPECT_GT(body->transform().position().z, 5.f);
  EXPECT_FALSE(omni::can_drive);
  EXPECT_FALSE(stopComp->holding());
}
// The first value sits exactly on the limit, where nothing may start; the next test shows that
// 0.29 does start a hold.
INSTANTIATE_TEST_SUITE_P(Speeds, RollThroughTest, ::testing::Values(0.3f, 0.5f, 5.f));

TEST_F(StopZoneTest, StoppingInsideHoldsOnTheNextPhysicsStep) {
  build("Player");
  slide(2.f, 4.0);  // into the middle of the zone
  ASSERT_NEAR(body->transform().position().z, 0.f, 2.f);
  ASSERT_FALSE(omni::can_drive);
  // Just below the limit of 0.3, so the body counts as stopped while still creeping.
  rb->setVelocity({0, 0, 0.29f});
  frames(1);
  EXPECT_TRUE(omni::can_drive);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_NEAR(body->transform().position().z, 0.f, 1e-3f) << "snapped to the stop";
  // With its collider off, the zone cannot catch the same body again as it leaves.
  EXPECT_FALSE(stop->GetComponent<BoxCollider>()->enabled()) << "once per stop";
}

TEST_F(StopZoneTest, ABodyNotTaggedPlayerStartsNothing) {
  build("TrafficCar");
  slide(2.f, 4.0);
  // At rest inside the zone the speed rule is met, which leaves the tag as the reason for no hold.
  rb->setVelocity({0, 0, 0});
  frames(10);
  EXPECT_FALSE(omni::can_drive);
  EXPECT_FALSE(rb->isKinematic());
}

}  // namespace
}  // namespace cb::test
