// Traffic cars and pedestrians in real physics.
#include "route/Traffic.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

class TrafficTest : public RouteTest {
 protected:
  /// A car with a kinematic body named like the game's car bodies, and a
  /// straight path of points 20 apart along +z from z0.
  janta_car* car(const std::string& name, float z0, int points, bool loop = false) {
    GameObject* path = GameObject::Create(name + "Path");
    for (int i = 0; i < points; ++i)
      GameObject::Create("P" + std::to_string(i), path)->transform().setPosition({0, 0, z0 + 20.f * (i + 1)});
    GameObject* root = GameObject::Create(name);
    root->transform().setPosition({0, 0, z0});
    root->AddComponent<Rigidbody>()->setKinematic(true);
    root->AddComponent<AudioSource>();
    GameObject* body = GameObject::Create("Car_Body", root);
    addBox(body, {2, 1.5f, 4}, false, {0, 0.75f, 0});
    for (int i = 0; i < 4; ++i) GameObject::Create("Wheel" + std::to_string(i), root);
    auto* c = root->AddComponent<janta_car>();
    c->waypoint_parent = path;
    c->loop = loop;
    for (int i = 0; i < 4; ++i) c->wheels.push_back(root->child(1 + i));
    c->horn = std::make_shared<AudioClip>();
    c->horn->samples.assign(4410, 0);
    c->Awake();  // take the path set above
    return c;
  }
  GameObject* wall(float z) {
    GameObject* w = GameObject::Create("Wall");
    w->transform().setPosition({0, 1, z});
    addBox(w, {6, 2, 0.5f}, false);
    return w;
  }
};

TEST_F(TrafficTest, StopsBehindACarHonksOnceAndGoesOneSecondAfterItLeaves) {
  janta_car* front = car("Front", 6, 0);  // no path: it stays where it is
  front->stop_car();
  janta_car* back = car("Back", 0, 4);
  back->go_car();
  auto* horn = back->gameObject().GetComponent<AudioSource>();
  frames(3);
  EXPECT_TRUE(back->stopped());
  EXPECT_EQ(back->speed, 0.f);
  EXPECT_EQ(horn->oneShots().size(), 1u);
  frames(60);
  EXPECT_LE(horn->oneShots().size(), 1u) << "one honk per stop";
  // The car ahead leaves: the road clears once it is 5 units ahead.
  front->gameObject().SetActive(false);
  frames(1);
  int framesToGo = 0;
  while (back->stopped() && framesToGo < 200) {
    frames(1);
    ++framesToGo;
  }
  EXPECT_NEAR(framesToGo * 0.02, 1.0, 0.05) << "goes when 1 s of clear road has passed";
  EXPECT_EQ(back->speed, janta_car::kGoSpeed);
  EXPECT_FALSE(back->hornSounded());
}

TEST_F(TrafficTest, AWallAheadMakesItGoAtOnce) {
  janta_car* c = car("Car", 0, 4);
  c->stop_car();
  wall(4);
  frames(1);
  EXPECT_FALSE(c->stopped());
  EXPECT_EQ(c->speed, janta_car::kGoSpeed);
}

TEST_F(TrafficTest, ALoopingCarReturnsToItsFirstPoint) {
  janta_car* c = car("Car", 0, 3, true);
  c->go_car();
  int seen = 0;
  bool wrapped = false;
  for (int i = 0; i < 2000 && !wrapped; ++i) {
    frames(1);
    seen = std::max(seen, c->point());
    wrapped = seen == 2 && c->point() == 0;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(c->stopped());
}

TEST_F(TrafficTest, WheelsSpinByModelNameAndNotAtAStandstill) {
  struct Case {
    const char* name;
    float speed;
    float sign;  // expected sign of the wheel's pitch change
  } cases[] = {{"Taxi", 12.f, 1.f}, {"Model_Car_Lingo_02", 12.f, -1.f}, {"Parked", 0.f, 0.f}};
  frames(1);  // an engine's first frame has no length
  float z = 0;
  for (const Case& k : cases) {
    janta_car* c = car(k.name, z, 2);
    z += 500;
    // Nothing ahead and less than 1 s of clear road: the speed set here stays.
    c->speed = k.speed;
    GameObject* w = c->wheels[0].get();
    const Quat before = w->transform().localRotation();
    frames(1);
    const Quat delta = glm::inverse(before) * w->transform().localRotation();
    const float angle = glm::degrees(glm::angle(delta)) * (glm::axis(delta).x >= 0 ? 1.f : -1.f);
    if (k.sign == 0)
      EXPECT_NEAR(angle, 0.f, 1e-3f) << k.name;
    else
      EXPECT_GT(angle * k.sign, 0.f) << k.name;
  }
}

// The same car slowing down, stopping and going the other model's way:
// each frame's turn of the wheels follows the speed of that frame.
TEST_F(TrafficTest, WheelTurnFollowsEachChangeOfSpeed) {
  frames(1);
  janta_car* c = car("Model_Car_Lingo_01", 0, 2);
  GameObject* w = c->wheels[1].get();
  for (float speed : {12.f, 6.f, 0.f, 3.f, 3.f}) {
    c->speed = speed;
    const Quat before = w->transform().localRotation();
    frames(1);
    const Quat delta = glm::inverse(before) * w->transform().localRotation();
    const float angle = glm::degrees(glm::angle(delta)) * (glm::axis(delta).x >= 0 ? 1.f : -1.f);
    EXPECT_NEAR(angle, -speed * 100.f * 0.02f, 1e-2f) << "speed " << speed;
  }
}

// Each frame a car steps exactly along the heading it has turned to, as its
// transform reports it, at the top level and inside a turned, scaled and
// moved traffic group, turning towards a point off its line.
TEST_F(TrafficTest, EachStepRunsAlongTheNewHeading) {
  frames(1);
  GameObject* group = GameObject::Create("Traffic");
  group->transform().setLocalPose({30, 2, -12}, quatFromEuler({0, 35, 0}), {1.5f, 1, 1.5f});
  for (bool grouped : {false, true}) {
    janta_car* c = car(grouped ? "Grouped" : "Loose", grouped ? 2000.f : 1000.f, 2);
    Transform& t = c->transform();
    if (grouped) t.SetParent(&group->transform(), true);
    c->waypoint_parent->child(0)->transform().setPosition(t.position() + Vec3(15, 0, 20));
    c->Awake();  // the path moved
    c->speed = 12.f;
    for (int i = 0; i < 20; ++i) {
      const Vec3 before = t.position();
      frames(1);
      ASSERT_FALSE(c->stopped()) << "a clear road";
      const Vec3 want = before + t.forward() * c->speed * float(Time::deltaTime());
      const Vec3 local = grouped ? group->transform().InverseTransformPoint(want) : want;
      ASSERT_EQ(t.localPosition(), local) << (grouped ? "grouped" : "loose") << ", frame " << i;
    }
  }
}

TEST_F(TrafficTest, APedestrianHitAtAStandstillFallsWithoutAPush) {
  GameObject* walker = GameObject::Create("Walker");
  walker->transform().setPosition({0, 0.9f, 0});
  addBox(walker, {0.6f, 1.8f, 0.6f}, true);
  auto* ped = walker->AddComponent<aam_janta>();
  GameObject::Create("Ground")->transform().setPosition({0, -0.5f, 0});
  addBox(GameObject::Find("Ground"), {50, 1, 50}, false);
  // The bus's body collider, resting where the pedestrian stands.
  GameObject* bus = GameObject::Create("Bus");
  bus->tag = "Player";
  bus->transform().setPosition({0, 3, 0});
  auto* rb = bus->AddComponent<Rigidbody>();
  rb->setKinematic(true);
  GameObject* hull = GameObject::Create("ve_Bus_SP_collider_base", bus);
  frames(1);
  addBox(hull, {2.5f, 2.5f, 10}, false);
  bus->transform().setPosition({0, 1.5f, 0});
  frames(2);
  EXPECT_FALSE(walker->activeSelf());
  ASSERT_TRUE(ped->guriap);
  GameObject* fig = ped->guriap.get();
  ASSERT_GT(fig->childCount(), 0u);
  auto* figBody = fig->child(0)->GetComponent<Rigidbody>();
  ASSERT_NE(figBody, nullptr);
  frames(1);
  const Vec3 v = figBody->velocity();
  EXPECT_NEAR(glm::length(Vec2(v.x, v.z)), 0.f, 1e-3f) << "no push from a bus at rest";
}

}  // namespace
}  // namespace cb::test
