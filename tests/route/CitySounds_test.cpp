// The city heard from the listener at the origin facing +Z: a traffic car's
// engine fades with distance and pans to its side, its note follows its
// speed, and a stop's chatter is heard only near the stop.
#include <gtest/gtest.h>

#include "route/CitySounds.h"
#include "tests/support/SoundFixture.h"

namespace cb {
namespace {

class CitySoundsTest : public test::SoundTest {
 protected:
  GameObject* car(const Vec3& at) {
    GameObject* g = GameObject::Create("janta_car");
    g->transform().setLocalPosition(at);
    g->AddComponent<TrafficEngineSound>();
    return g;
  }
};

TEST_F(CitySoundsTest, ACarFallsQuieterWithDistance) {
  GameObject* g = car({0, 0, 6});
  float last = 1.f;
  for (float z : {6.f, 12.f, 24.f, 48.f}) {
    g->transform().setLocalPosition({0, 0, z});
    record(0.6);
    const float rms = loudnessOfLast(0.4).rms;
    EXPECT_LT(rms, last * 0.75f) << "at " << z;
    EXPECT_GT(rms, 0.f) << "at " << z;
    last = rms;
  }
  g->transform().setLocalPosition({0, 0, 200});  // beyond earshot
  record(0.6);
  EXPECT_EQ(loudnessOfLast(0.4).rms, 0.f);
}

struct Side {
  const char* name;
  Vec3 at;
  bool right;  ///< heard louder on the right
};

class CarPan : public CitySoundsTest, public ::testing::WithParamInterface<Side> {};

TEST_P(CarPan, ACarPansToItsSideOfTheListener) {
  car(GetParam().at);
  record(0.6);
  const Loudness l = loudnessOfLast(0.4);
  const float near = GetParam().right ? l.rmsRight : l.rmsLeft, far = GetParam().right ? l.rmsLeft : l.rmsRight;
  EXPECT_GT(near, 2.f * far);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarPan,
                         ::testing::Values(Side{"Right", {15, 0, 0}, true}, Side{"Left", {-15, 0, 0}, false},
                                           Side{"FrontRight", {12, 0, 12}, true}, Side{"BehindLeft", {-12, 0, -12}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CitySoundsTest, TheListenerTurningSwapsTheSides) {
  car({15, 0, 0});
  AudioListener::rotation = glm::angleAxis(glm::radians(180.f), vec::up);  // facing -Z: the car is on the left
  record(0.6);
  const Loudness l = loudnessOfLast(0.4);
  EXPECT_GT(l.rmsLeft, 2.f * l.rmsRight);
}

TEST_F(CitySoundsTest, ACarsNoteRisesWithItsSpeed) {
  GameObject* g = car({0, 0, 10});
  record(1.0);
  const float standing = pitchOfLast(0.4);
  // 10 m/s (36 km/h) across in front of the listener.
  for (int i = 0; i < 90; ++i) {
    g->transform().setLocalPosition(g->transform().localPosition() + Vec3(10.f / 60.f, 0, 0));
    capture.clear();
    frames(1, 1.0 / 60.0);
  }
  auto* s = g->GetComponent<TrafficEngineSound>();
  EXPECT_NEAR(s->firingHz(), (850.f + 45.f * 36.f) / 60.f * 2.f, 3.f);
  EXPECT_NEAR(standing, 850.f / 60.f * 2.f, 1.5f);
}

// Doppler: a car coming at 20 m/s sounds higher than one going away at 20 m/s,
// by (343 + 0) / (343 - 20) over 343 / (343 + 20); moving with the listener, not at all.
TEST_F(CitySoundsTest, ACarSoundsHigherComingThanGoing) {
  GameObject* g = car({0, 0, 40});
  auto drive = [&](float vz, float listenerVz) {
    for (int i = 0; i < 40; ++i) {
      g->transform().setLocalPosition(g->transform().localPosition() + Vec3(0, 0, vz / 60.f));
      AudioListener::position.z += listenerVz / 60.f;
      frames(1, 1.0 / 60.0);
    }
    capture.clear();
    for (int i = 0; i < 30; ++i) {
      g->transform().setLocalPosition(g->transform().localPosition() + Vec3(0, 0, vz / 60.f));
      AudioListener::position.z += listenerVz / 60.f;
      frames(1, 1.0 / 60.0);
    }
    return pitchOfLast(0.45);
  };
  AudioListener::follow = [](Vec3&, Quat&) { return true; };  // keeps the velocity up to date
  const float coming = drive(-20.f, 0.f);
  g->transform().setLocalPosition({g->transform().localPosition().x, g->transform().localPosition().y, 10.f});
  const float going = drive(20.f, 0.f);
  EXPECT_NEAR(coming / going, (343.f / 323.f) / (343.f / 363.f), 0.03f) << coming << " " << going;
  g->transform().setLocalPosition({g->transform().localPosition().x, g->transform().localPosition().y, 10.f});
  AudioListener::position = {0, 0, 0};
  const float together = drive(20.f, 20.f);
  EXPECT_NEAR(together, going * 363.f / 343.f, 0.02f * together);  // the car's own note, unshifted
  AudioListener::follow = nullptr;
}

TEST_F(CitySoundsTest, ChatterIsHeardNearAStopAndNotAcrossTheCity) {
  GameObject* stop = GameObject::Create("Stop");
  stop->transform().setLocalPosition({0, 0, 5});
  stop->AddComponent<StopChatter>();
  record(1.0);
  EXPECT_GT(loudnessOfLast(0.8).rms, 0.005f);
  stop->transform().setLocalPosition({0, 0, 80});
  record(1.0);
  EXPECT_EQ(loudnessOfLast(0.8).rms, 0.f);
}

}  // namespace
}  // namespace cb
