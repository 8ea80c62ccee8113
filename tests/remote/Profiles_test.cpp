// Decoding of the controller profiles' datagrams, as tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "remote/BikeHandler.h"
#include "remote/GolfStick.h"
#include "remote/CarHandler.h"
#include "remote/GyroGolf.h"
#include "remote/GyroHandler.h"
#include "remote/GyroTableTennis.h"
#include "remote/JoggingHandler.h"
#include "remote/ProfileDecoding.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs a float as the controller sends it, lowest byte first: 0.5f is 0x3f000000 and becomes 00
// 00 00 3f. The extra bytes lengthen the datagram without changing the value.
Bytes floatBytes(float f, size_t extra = 0) {
  const uint32_t u = std::bit_cast<uint32_t>(f);
  Bytes b{uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  // The filler is not zero, so a decoder that read past the first four bytes would give a visibly
  // different result.
  b.resize(4 + extra, 0xee);
  return b;
}
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// CAR -------------------------------------------------------------------------
struct CarCase {
  const char* name;
  // Sent in this order to one handler, so a case can show what a later datagram keeps or replaces.
  std::vector<Bytes> datagrams;
  int race, brake;
  float steer;  // temp_steer after all of them
};
class CarDatagrams : public ::testing::TestWithParam<CarCase> {};

TEST_P(CarDatagrams, DecodeToPedalsAndTargetSteering) {
  const CarCase& c = GetParam();
  // Made without an engine, so no frame runs and only the decoded target is seen, never the
  // smoothed steering.
  CarHandler h;
  for (const Bytes& b : c.datagrams) h.SendDataStream(b);
  EXPECT_EQ(h.race_, c.race);
  EXPECT_EQ(h.break_, c.brake);
  EXPECT_FLOAT_EQ(h.temp_steer, c.steer);
}

// Two bytes are the pedals, four or more are a steering float whose sign is turned round, and
// other lengths change nothing. In the first case 0.5 and then -0.25 leave a target of 0.25 with
// the gas still at 1. In the dropped case {0, 1, 0} must not be taken for pedals, so the brake
// stays 0.
INSTANTIATE_TEST_SUITE_P(
    Car, CarDatagrams,
    ::testing::Values(
        CarCase{"PedalsHoldAcrossSteering", {{1, 0}, floatBytes(0.5f), floatBytes(-0.25f)}, 1, 0, 0.25f},
        CarCase{"SteeringSignInverted", {floatBytes(0.5f)}, 0, 0, -0.5f},
        CarCase{"LaterBytesIgnored", {floatBytes(0.75f, 6)}, 0, 0, -0.75f},
        CarCase{"NewPedalsReplaceOld", {{1, 0}, {0, 1}}, 0, 1, 0.f},
        CarCase{"FullBytes", {{255, 255}}, 255, 255, 0.f},
        CarCase{"OneAndThreeBytesDropped", {{1, 0}, floatBytes(0.5f), {0}, {0, 1, 0}}, 1, 0, -0.5f},
        CarCase{"NonFiniteSteeringDropped", {floatBytes(0.5f), floatBytes(NAN), floatBytes(INFINITY)}, 0, 0, -0.5f}),
    [](const auto& i) { return std::string(i.param.name); });

struct SmoothCase {
  const char* name;
  float dt;
  int frames;
  float expected;
};
class CarSteeringSmoothing : public EngineTest, public ::testing::WithParamInterface<SmoothCase> {};

// The target is -0.5 in each case, since the 0.5 sent is inverted on decoding; steering starts
// from 0.
TEST_P(CarSteeringSmoothing, FollowsTheTargetAtRateSix) {
  const SmoothCase& c = GetParam();
  auto* h = GameObject::Create("CarHandler")->AddComponent<CarHandler>();
  frames(1, c.dt);  // the first frame runs at time 0
  h->SendDataStream(floatBytes(0.5f));
  frames(c.frames, c.dt);
  // The share of the gap closed in a frame, 6 dt, must stop at 1. At dt = 0.3 it would be 1.8 and
  // carry the steering to -0.9, past the target.
  EXPECT_NEAR(h->steering, c.expected, 1e-4f);
}

// -0.5 * (1 - (1 - 6 dt)^n): 1/60 s frames close 10 % of the gap each.
INSTANTIATE_TEST_SUITE_P(
    Car, CarSteeringSmoothing,
    ::testing::Values(SmoothCase{"OneShortFrame", 1.f / 60, 1, -0.05f},
                      SmoothCase{"TenShortFrames", 1.f / 60, 10, -0.5f * (1 - std::pow(0.9f, 10))},
                      SmoothCase{"ASixthOfASecondAtOnce", 1.f / 6, 1, -0.5f},
                      SmoothCase{"ALongFrameAtOnce", 0.3f, 1, -0.5f}),
    [](const auto& i) { return std::string(i.param.name); });

// The largest finite steering one way, then the other: the smoothed values
// must stay finite (an overflow to infinity would turn into NaN for good).
class SteeringExtremes : public EngineTest {};

// A float ends near 3.4e38. After three frames towards -3e38 the steering is about -0.81e38, so
// the gap to a new target of 3e38 is about 3.81e38, and a plain float subtraction would overflow.
TEST_F(SteeringExtremes, BothWaysKeepTheSmoothedValuesFinite) {
  auto* car = GameObject::Create("CarHandler")->AddComponent<CarHandler>();
  auto* bike = GameObject::Create("BikeHandler")->AddComponent<BikeHandler>();
  frames(1, 1.f / 60);
  for (float f : {3e38f, -3e38f, 3e38f, 0.5f}) {
    car->SendDataStream(floatBytes(f));
    // Steering and throttle get opposite extremes, so both of the bike's smoothed values swing
    // across the range, in opposite directions.
    bike->SendDataStream(cat(floatBytes(f), floatBytes(-f)));
    frames(3, 1.f / 60);
    EXPECT_TRUE(std::isfinite(car->steering)) << f;
    EXPECT_TRUE(std::isfinite(bike->steering)) << f;
    EXPECT_TRUE(std::isfinite(bike->accel_)) << f;
  }
  // After 1000 frames 0.9^1000, about 2e-46, of the gap remains, which leaves even 1e38 far below
  // the tolerance.
  frames(1000, 1.f / 60);  // 10 % of the gap a frame closes even 1e38 by then
  EXPECT_NEAR(car->steering, -0.5f, 1e-3f) << "a sane value is followed again";
  // The last throttle sent was -0.5, and it is inverted like the steering.
  EXPECT_NEAR(bike->accel_, 0.5f, 1e-3f);
}

// Orientation packing ---------------------------------------------------------
struct AngleCase {
  float f;
  // Picks the decoder: three angles in one float, or pitch and yaw only, where z stays 0.
  bool threeAngles;
  Vec3 expected;
};
class OrientationDecoding : public ::testing::TestWithParam<AngleCase> {};

TEST_P(OrientationDecoding, UnpacksTheFloat) {
  const AngleCase& c = GetParam();
  const Vec3 a = c.threeAngles ? remote::decodeThreeAngles(c.f) : remote::decodePitchYaw(c.f);
  EXPECT_NEAR(a.x, c.expected.x, 1e-3f) << c.f;
  EXPECT_NEAR(a.y, c.expected.y, 1e-3f) << c.f;
  EXPECT_NEAR(a.z, c.expected.z, 1e-3f) << c.f;
}

INSTANTIATE_TEST_SUITE_P(Gyro, OrientationDecoding,
                         ::testing::Values(AngleCase{45'090'000.f, false, {45, 90, 0}},
                                           AngleCase{10'180'000.f, false, {10, 180, 0}},
                                           AngleCase{-30'045'000.f, false, {-30, -45, 0}},
                                           AngleCase{102'030.f, true, {36, 72, 108}},
                                           AngleCase{105'010.f, true, {39.6f, 180, 36}}));

// 2.5 and 3.5 are exact in binary, so they are true ties; std::round would give 3 for the first.
// The 2.51 shows that only ties go to the even side.
TEST(HalfEven, RoundsHalvesToTheEvenNeighbour) {
  EXPECT_EQ(remote::roundHalfEven(2.5), 2.0);
  EXPECT_EQ(remote::roundHalfEven(3.5), 4.0);
  EXPECT_EQ(remote::roundHalfEven(-2.5), -2.0);
  EXPECT_EQ(remote::roundHalfEven(2.51), 3.0);
}

// Short datagrams of every profile ----------------------------------------------
struct ShortCase {
  const char* name;
  Bytes bytes;
};
class ShortDatagrams : public EngineTest, public ::testing::WithParamInterface<ShortCase> {};

// The handlers are fresh, so zero means unchanged. Each gets the same bytes, although the length
// that counts as valid differs between profiles.
TEST_P(ShortDatagrams, LeaveEveryProfileUnchanged) {
  const Bytes& b = GetParam().bytes;
  GameObject* g = GameObject::Create("Profiles");
  auto* fps = g->AddComponent<GyroHandler>();
  auto* golf = GameObject::Create("Club")->AddComponent<GyroGolf>();
  auto* tat = GameObject::Create("Racket")->AddComponent<GyroTableTennis>();
  auto* bike = GameObject::Create("Bike")->AddComponent<BikeHandler>();
  auto* car = GameObject::Create("Car")->AddComponent<CarHandler>();
  fps->SendDataStream(b);
  golf->SendDataStream(b);
  tat->SendDataStream(b);
  bike->SendDataStream(b);
  car->SendDataStream(b);
  EXPECT_EQ(fps->angle_, Vec3(0, 0, 0));
  EXPECT_EQ(golf->angle_, Vec3(0, 0, 0));
  EXPECT_EQ(tat->angle_, Vec3(0, 0, 0));
  EXPECT_EQ(bike->temp_steer, 0.f);
  EXPECT_EQ(bike->temp_accel, 0.f);
  // For the car two bytes are a valid pedal datagram, so its pedals are not compared here, only
  // the steering.
  EXPECT_EQ(car->temp_steer, 0.f);
}

// The two-byte case differs in its first byte from the 0x52, 0x00 that resets the gyro view, so it
// must not be taken for a reset.
INSTANTIATE_TEST_SUITE_P(Profiles, ShortDatagrams,
                         ::testing::Values(ShortCase{"OneByte", {0x40}}, ShortCase{"ThreeBytes", {0, 0, 0x40}},
                                           ShortCase{"TwoBytesNotReset", {0x53, 0x00}}),
                         [](const auto& i) { return std::string(i.param.name); });

// Bike -----------------------------------------------------------------------------
TEST(BikeDatagrams, EightBytesCarrySteeringAndThrottleFourOnlySteering) {
  LogCapture log;
  BikeHandler h;
  h.SendDataStream(cat(floatBytes(0.5f), floatBytes(-1.f)));
  EXPECT_FLOAT_EQ(h.temp_steer, -0.5f);
  EXPECT_FLOAT_EQ(h.temp_accel, 1.f);
  // Four bytes carry no throttle, so the throttle from the datagram before has to survive.
  h.SendDataStream(floatBytes(0.25f));
  EXPECT_FLOAT_EQ(h.temp_steer, -0.25f);
  EXPECT_FLOAT_EQ(h.temp_accel, 1.f);
  // The bike goes by exact length, unlike the car, which accepts a float with bytes after it. Five
  // and twelve bytes both leave the target at -0.25.
  h.SendDataStream(floatBytes(0.75f, 1));  // five bytes: neither length
  h.SendDataStream(floatBytes(0.75f, 8));
  EXPECT_FLOAT_EQ(h.temp_steer, -0.25f);
  EXPECT_TRUE(log.contains("Steer Data: 4"));
  EXPECT_TRUE(log.contains("Race Data: 4"));
}

TEST(JogDatagrams, AnyDatagramIsAStep) {
  LogCapture log;
  JoggingHandler h;
  // One byte, a length the other profiles drop, is enough here; its value is not looked at for a
  // control word.
  h.SendDataStream(Bytes{7});
  EXPECT_TRUE(h.jogging_vrx);
  EXPECT_TRUE(log.contains("Step"));
}

// Gyro view --------------------------------------------------------------------------
class GyroView : public EngineTest {};

// The parent is turned by the difference between the camera's yaw and the view's. Here that is 80
// - 50 = 30, so the parent goes from 30 to about 60, and the view's own 20 on top faces it to 80.
TEST_F(GyroView, ResetTurnsTheParentToFaceTheCameraAndLevelsIt) {
  GameObject* parent = GameObject::Create("Rig");
  GameObject* view = GameObject::Create("View", parent);
  GameObject* cam = GameObject::Create("Cam");
  auto* h = view->AddComponent<GyroHandler>();
  h->cam_ = cam;
  parent->transform().setEulerAngles({10, 30, 0});
  cam->transform().setEulerAngles({0, 80, 0});
  // Must come before the reset is sent: until Start has run, the handler has no parent to turn.
  frames(1);  // Start takes the parent
  h->angle_ = {0, 20, 0};
  frames(1);  // own world yaw = 30 + 20
  // No frame follows before the checks, so the turn has to happen while the datagram is being
  // handled.
  h->SendDataStream(Bytes{0x52, 0x00});
  const Vec3 e = parent->transform().eulerAngles();
  EXPECT_NEAR(e.x, 0.f, 1e-3f) << "levelled";
  EXPECT_NEAR(e.z, 0.f, 1e-3f);
  // Within the skew the parent's old tilt put into the view's measured yaw.
  EXPECT_NEAR(view->transform().eulerAngles().y, 80.f, 0.5f) << "the view faces where the camera looks";
}

// The scale flips in x and y together, and it has to come back to 1 when the roll drops again; 150
// and 30 lie on either side of the limit.
TEST_F(GyroView, RollPastOneHundredTwentyDegreesMirrorsTheView) {
  auto* h = GameObject::Create("View")->AddComponent<GyroHandler>();
  frames(1);
  h->angle_ = {0, 0, 150};
  frames(1);
  EXPECT_EQ(h->transform().localScale(), Vec3(-1, -1, 1));
  h->angle_ = {0, 0, 30};
  frames(1);
  EXPECT_EQ(h->transform().localScale(), Vec3(1, 1, 1));
}

// Golf club arming -------------------------------------------------------------------
// Counts how often the hitting volume is switched on.
struct CountOnEnable : Component {
  // Static, so the test can read it without holding the component; it also lasts from test to
  // test, and the fixture has to zero it.
  static inline int count = 0;
  void OnEnable() override { ++count; }
};

class GolfArming : public EngineTest {
 protected:
  GolfArming() { CountOnEnable::count = 0; }
  int activations() const { return CountOnEnable::count; }
};

TEST_F(GolfArming, ArmsOnceOnTheDownSwingAndReArmsOnlyAfterTheClubIsRaised) {
  GameObject* club = GameObject::Create("Club");
  GameObject* target = GameObject::Create("Target");
  GameObject* volume = GameObject::Create("Volume", club);
  // Switched off before the counter is added, so that adding it does not count as an activation
  // and the first steps can expect 0.
  volume->SetActive(false);
  volume->AddComponent<CountOnEnable>();
  // The club reads its angle from the datagram, turns towards it through rotation_obj, and
  // switches collider_ by the pitch it has reached.
  auto* golf = club->AddComponent<GyroGolf>();
  golf->rotation_obj = target;
  golf->collider_ = volume;
  golf->speed_ = 100000.f;  // the club follows at once
  frames(1);
  // A received pitch p gives a target x of 360 - p; these are the club's world pitches
  // (an Euler pitch lies in 0..90 or 270..360: raised is 270..335).
  const struct { float pitch; bool active; int armed; } steps[] = {
      {0, false, 0},  {3, false, 0},   {20, true, 1},  {80, true, 1},  {10, true, 1},
      {300, false, 1}, {340, false, 1}, {2, false, 1},  {30, true, 2},  {60, true, 2}};
  // Pitch 3 is too shallow to arm, 20 arms for the first time, and 80 and 10 keep the volume on
  // without a second activation. Raising the club to 300 switches it off. Coming down through 340
  // and 2 is not yet a swing, so the second activation waits for 30.
  for (const auto& s : steps) {
    // The inverse of the conversion described above: for a wanted pitch of 20 the angle is set to
    // 340.
    golf->angle_ = {360.f - s.pitch, 0, 0};
    frames(1);
    EXPECT_EQ(volume->activeSelf(), s.active) << "pitch " << s.pitch;
    // activeSelf alone would miss a volume switched off and on again within one frame; the count
    // shows it.
    EXPECT_EQ(activations(), s.armed) << "pitch " << s.pitch;
  }
  EXPECT_GT(golf->force_, 0.f);
}

TEST_F(GolfArming, TableTennisAppliesTheAnglesUnchangedAndKeepsTheRacketsAngles) {
  GameObject* racket = GameObject::Create("Racket");
  GameObject* target = GameObject::Create("Target");
  auto* tat = racket->AddComponent<GyroTableTennis>();
  tat->rotation_obj = target;
  // As with the club, so fast that one frame reaches the target and the racket's angles can be
  // compared with the decoded ones.
  tat->speed_ = 100000.f;
  frames(1);
  LogCapture log;
  // The same packing as the three-angle cases: 10, 20 and 30 steps of 3.6 degrees. The club's 360
  // - p conversion is not applied here.
  tat->SendDataStream(floatBytes(102'030.f));
  frames(1);
  EXPECT_NEAR(tat->racket_angle.x, 36.f, 0.05f);
  EXPECT_NEAR(tat->racket_angle.y, 72.f, 0.05f);
  EXPECT_NEAR(tat->racket_angle.z, 108.f, 0.05f);
  tat->SendDataStream(Bytes{0x52, 0x00});
  EXPECT_TRUE(log.contains("R"));
}

// Golf club head ---------------------------------------------------------------------
class ClubHead : public EngineTest {};

TEST_F(ClubHead, StrikesABallAheadWithTheClubsForceOnceAndSwitchesItselfOff) {
  auto* golf = GameObject::Create("Club")->AddComponent<GyroGolf>();
  // Set by hand in place of a swing; the head takes its striking force from the club it is linked
  // to.
  golf->force_ = 8.f;
  GameObject* head = GameObject::Create("Head");
  auto* stick = head->AddComponent<GolfStick>();
  stick->golf_ = golf;
  GameObject* ball = GameObject::Create("GolfBall_1");
  ball->transform().setLocalPosition({0, 0, 1.0f});  // just ahead of the head (+Z is forward)
  // With radius 0.2 at distance 1, the near side of the ball is 0.8 in front of the head.
  ball->AddComponent<SphereCollider>()->setRadius(0.2f);
  auto* body = ball->AddComponent<Rigidbody>();
  // Without gravity the upward speed checked below can come only from the strike.
  body->useGravity = false;
  body->mass = 0.05f;
  GameObject* other = GameObject::Create("Cone");
  // Five units to the side and off the forward line, so the ball is the only collider ahead.
  other->transform().setLocalPosition({5, 0, 0});
  other->AddComponent<SphereCollider>();
  frames(3);
  // The struck ball loses the name it was created with, so a search for "GolfBall_1" would no
  // longer find it.
  EXPECT_EQ(ball->name, "BallHit");
  EXPECT_FALSE(head->activeSelf()) << "the head switches itself off";
  EXPECT_TRUE(stick->make_ball) << "a new ball is asked for";
  const Vec3 v = body->velocity();
  EXPECT_GT(v.z, 1.f) << "struck forward";
  EXPECT_GT(v.y, 0.f) << "and up";
  // The head is inactive by now, so the request has to be cleared by something that keeps running
  // while its object is off.
  advance(2.1);
  EXPECT_FALSE(stick->make_ball) << "the request clears 2 s later";
}

}  // namespace
}  // namespace cb::test
