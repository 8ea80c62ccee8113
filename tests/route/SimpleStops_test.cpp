// The simple-stop route: riders board at a stop and are delivered.
#include "route/SimpleStops.h"

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "session/omni.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

class SimpleStopTest : public RouteTest {
 protected:
  void SetUp() override {
    coaster = GameObject::Create("Coaster");
    coaster->tag = "bus_hi_bus";
    coaster->transform().setPosition({0, 1, -10});
    rb = coaster->AddComponent<Rigidbody>();
    // Nothing here builds a ground, so with gravity the bus would sink out of the zones while it
    // stands.
    rb->useGravity = false;
    hull = GameObject::Create("ve_Bus_SP_collider_base", coaster);
    addBox(hull, {2.5f, 2, 8}, false);
    board = GameObject::Create("Board");
    board->tag = "gc";
    boardComp = board->AddComponent<DeliveryBoard>();
    boardComp->label = GameObject::Create("Label")->AddComponent<Text>();
  }
  bus_stop* stop(float z, int riders) {
    GameObject* s = GameObject::Create("Stop");
    s->transform().setPosition({0, 1, z});
    addBox(s, {6, 2, 12}, true);
    GameObject* marker = GameObject::Create("Marker");
    auto* b = s->AddComponent<bus_stop>();
    b->nishani = marker;
    for (int i = 0; i < riders; ++i) {
      GameObject* r = GameObject::Create("Rider" + std::to_string(i));
      // Riders start beside the zone, which ends at x = 3: rider 0 spans 3.7 to 4.3, and the next
      // ones stand further out.
      r->transform().setPosition({4.f + i, 1, z + i});
      addBox(r, {0.6f, 1.8f, 0.6f}, true);
      r->AddComponent<swari>();
      b->passenger[i] = r;
    }
    return b;
  }
  destination_script* destination(float z) {
    GameObject* parent = GameObject::Create("DestinationRoot");
    GameObject* d = GameObject::Create("Destination", parent);
    d->transform().setPosition({0, 1, z});
    addBox(d, {6, 2, 12}, true);
    return d->AddComponent<destination_script>();
  }
  /// Slides to z and stands there for `stand` seconds (bounded loops).
  void driveTo(float z, double stand) {
    // At 0.02 s a frame the bus moves 0.1 units, so the cap allows about 200 units; the trip from
    // -10 to 60 takes about 700 frames.
    for (int i = 0; i < 2000 && coaster->transform().position().z < z; ++i) {
      rb->setVelocity({0, 0, 5});
      frames(1);
    }
    rb->setVelocity({0, 0, 0});
    advance(stand);
  }
  GameObject* coaster = nullptr;
  GameObject* hull = nullptr;
  Rigidbody* rb = nullptr;
  GameObject* board = nullptr;
  DeliveryBoard* boardComp = nullptr;
};

TEST_F(SimpleStopTest, ThreeRidersBoardAndAreDelivered) {
  bus_stop* s = stop(10, 3);
  destination_script* dest = destination(60);
  frames(1);
  driveTo(10, 1.2);
  EXPECT_TRUE(omni::can_drive) << "held after 1 s standing still";
  EXPECT_TRUE(omni::w8);
  advance(10.0);  // riders walk in
  EXPECT_EQ(omni::cswari, 3);
  EXPECT_EQ(omni::tpicked, 3);
  EXPECT_FALSE(omni::can_drive) << "released 1 s after the last boarded";
  EXPECT_FALSE(s->gameObject().activeSelf());
  driveTo(60, 1.2);
  EXPECT_EQ(omni::cswari, 0);
  EXPECT_EQ(omni::tswari, 3);
  EXPECT_EQ(boardComp->deliveries, 1);
  EXPECT_EQ(boardComp->label->text, "Delivered: 1  (riders: 3)");
  // activeInHierarchy is also false when the parent root is what was switched off.
  EXPECT_FALSE(dest->gameObject().activeInHierarchy()) << "counted once";
  advance(3.0);
  EXPECT_EQ(omni::tswari, 3);
}

TEST_F(SimpleStopTest, AStopWithoutRidersReleasesOneSecondAfterHolding) {
  stop(10, 0);
  frames(1);
  driveTo(10, 1.0);
  int holdFrames = 0;
  for (int i = 0; i < 200 && !omni::can_drive; ++i) frames(1);
  ASSERT_TRUE(omni::can_drive);
  // Counting starts at the first frame seen held, so the wait before the hold stays out of the
  // result: about 50 frames, give or take 3.
  while (omni::can_drive && holdFrames < 200) {
    frames(1);
    ++holdFrames;
  }
  EXPECT_NEAR(holdFrames * 0.02, 1.0, 0.06);
}

TEST_F(SimpleStopTest, StandingJustUnderASecondDoesNotHoldButTheCountResumes) {
  bus_stop* s = stop(10, 1);
  frames(1);
  driveTo(8, 0.0);
  advance(0.9);  // standing still inside, ~0.9 s
  EXPECT_FALSE(omni::can_drive);
  EXPECT_GT(s->standing(), 0.8f);
  // Creeping at 0.1 or faster counts nothing…
  for (int i = 0; i < 25; ++i) {
    rb->setVelocity({0, 0, 0.1f});
    frames(1);
  }
  EXPECT_FALSE(omni::can_drive);
  // …and stopping again resumes where the count was.
  rb->setVelocity({0, 0, 0});
  // 0.9 s before and 0.2 s now make 1.1 s, enough to hold; a count begun afresh would reach only
  // 0.2 s.
  advance(0.2);
  EXPECT_TRUE(omni::can_drive);
}

}  // namespace
}  // namespace cb::test
