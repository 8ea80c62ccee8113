// The driver's hands on the wheel: the pose rules for a table of steering
// angles, on a small rig whose grip frames are turned and scaled (local and
// world values differ, as on the bus's own rig), and the input clamp. The
// bus prefab's driver is checked from the seat as well.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/Animator.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "session/omni.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/hands.h"

namespace cb::test {
namespace {

// Checks where the driver's hands go for a given steering angle. The fixture builds five grip
// targets per hand, records their rest poses and then activates the driver; the tests call poseFor
// and compare the first target of each side, which is the hand's goal, with a pose worked out from
// the recorded ones. Expected world poses must be computed before poseFor runs, because it moves
// the goals. A second suite loads the bus prefabs and measures how far the hands end up from their
// goals.
Quat E(float x, float y, float z) { return quatFromEuler(Vec3(x, y, z)); }

// Carries no scale. Whether it is local or world depends on the user: restR and restL are local,
// worldOf returns world values.
struct Pose {
  Vec3 pos;
  Quat rot;
};

class Hands : public EngineTest {
 protected:
  // The driver stays inactive until all ten targets are assigned, because its first activation
  // takes the rest poses from them.
  Hands() {
    Input::reset();
    omni::reset();
    driver = GameObject::Create("Driver");
    driver->SetActive(false);
    anim = driver->AddComponent<Animator>();
    h = driver->AddComponent<hands>();
    // Side 0 is the right hand and side 1 the left, with the sideways offset and the yaw mirrored.
    for (int side = 0; side < 2; ++side) {
      GameObject* grips = GameObject::Create(side ? "GripsL" : "GripsR", driver);
      grips->transform().setLocalPosition(Vec3(side ? -0.3f : 0.3f, 1.1f, 0.5f));
      grips->transform().setLocalRotation(E(20, side ? -35 : 35, 10));
      // With a scale of 2.5 a local offset of 0.01 is 0.025 in the world, so mixing up the two
      // spaces fails the 1e-4 position checks.
      grips->transform().setLocalScale(Vec3(2.5f));
      for (int k = 1; k <= 5; ++k) {
        GameObject* t = GameObject::Create("T" + std::to_string(k), grips);
        // Distinct poses: every rule copies or blends something different.
        t->transform().setLocalPosition(Vec3(0.01f * k, -0.02f * k + 0.05f, 0.03f * (k % 3)));
        t->transform().setLocalRotation(E(7.f * k, -11.f * k, 5.f * k));
        (side ? left : right)[k] = t;
      }
    }
    h->rightIkTarget = right[1];
    h->rightIkTarget2 = right[2];
    h->rightIkTarget3 = right[3];
    h->rightIkTarget4 = right[4];
    h->rightIkTarget5 = right[5];
    h->leftIkTarget = left[1];
    h->leftIkTarget2 = left[2];
    h->leftIkTarget3 = left[3];
    h->leftIkTarget4 = left[4];
    h->leftIkTarget5 = left[5];
    // The tests' own copy of the rest poses, taken before activation while nothing has moved the
    // targets.
    for (int k = 1; k <= 5; ++k) {
      restR[k] = {right[k]->transform().localPosition(), right[k]->transform().localRotation()};
      restL[k] = {left[k]->transform().localPosition(), left[k]->transform().localRotation()};
    }
    driver->SetActive(true);  // first activation: the rest poses are taken
  }
  ~Hands() override { Input::reset(); }

  /// World pose of target k (1 = the goal) with its local pose set to `p`.
  Pose worldOf(GameObject* t, const Pose& p) {
    // The target is only borrowed: its local pose is saved, replaced to let the hierarchy compute
    // the world pose, and restored before returning.
    const Pose keep{t->transform().localPosition(), t->transform().localRotation()};
    t->transform().setLocalPosition(p.pos);
    t->transform().setLocalRotation(p.rot);
    const Pose w{t->transform().position(), t->transform().rotation()};
    t->transform().setLocalPosition(keep.pos);
    t->transform().setLocalRotation(keep.rot);
    return w;
  }
  static void expectLocal(GameObject* t, const Pose& want, const char* what) {
    EXPECT_LT(glm::length(t->transform().localPosition() - want.pos), 1e-4f) << what;
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so 0.99999 allows about 0.5 degrees,
    // and the 0.9999 in expectWorld about 1.6.
    EXPECT_GT(std::abs(glm::dot(t->transform().localRotation(), want.rot)), 0.99999f) << what;
  }
  static void expectWorld(GameObject* t, const Pose& want, const char* what) {
    EXPECT_LT(glm::length(t->transform().position() - want.pos), 1e-4f) << what;
    EXPECT_GT(std::abs(glm::dot(t->transform().rotation(), want.rot)), 0.9999f) << what;
  }

  GameObject* driver = nullptr;
  Animator* anim = nullptr;
  hands* h = nullptr;
  // Slot 0 stays empty so that the index equals the grip number.
  GameObject* right[6] = {};
  GameObject* left[6] = {};
  Pose restR[6], restL[6];
};

TEST_F(Hands, AtRestBothHandsHoldTheirRestGripsClosed) {
  h->poseFor(0.f);
  expectLocal(right[1], restR[1], "right at rest");
  expectLocal(left[1], restL[1], "left at rest");
  EXPECT_FALSE(anim->GetBool("rightOpen"));
  EXPECT_FALSE(anim->GetBool("leftOpen"));
  EXPECT_EQ(h->rightAngle(), 0.f);
  EXPECT_EQ(h->leftAngle(), 0.f);
}

TEST_F(Hands, At75TheRightHandIsHalfWayToGrip2OpenAndTheLeftHasTurned35) {
  // Both ends of the blend are read before poseFor, which overwrites the local pose of right[1].
  const Pose from = worldOf(right[1], restR[1]);  // a = 0: the turned rest is the rest
  const Pose to{right[2]->transform().position(), right[2]->transform().rotation()};
  h->poseFor(75.f);
  expectWorld(right[1], {(from.pos + to.pos) * 0.5f, glm::slerp(from.rot, to.rot, 0.5f)}, "right half-way");
  EXPECT_TRUE(anim->GetBool("rightOpen"));
  EXPECT_EQ(h->leftAngle(), 35.f);
  // The turn angle drives all three terms: 35 degrees give a shift of 0.0013 * 35 = 0.0455, a
  // pitch of -35 and a roll of half that.
  expectLocal(left[1], {restL[1].pos + Vec3(0.0013f * 35, 0, 0), restL[1].rot * E(-35, 0, -17.5f)}, "left turned");
  EXPECT_FALSE(anim->GetBool("leftOpen"));
}

TEST_F(Hands, At120TheRightHandHoldsGrip3TurnedAndTheLeftTravelsToGrip4Open) {
  // The left hand leaves from its rest grip turned by 60 degrees, not from the rest pose itself,
  // so that turned pose is the start of the expected blend.
  const Pose turnedLeft = worldOf(left[1], {restL[1].pos + Vec3(0.0013f * 60, 0, 0), restL[1].rot * E(-60, 0, -30)});
  const Pose l4{left[4]->transform().position(), left[4]->transform().rotation()};
  h->poseFor(120.f);
  // The same turn rule at 60 degrees: 0.0013 * 60 = 0.078, here along z, and a roll of 30 with the
  // opposite sign to the left hand's.
  expectLocal(right[1], {restR[3].pos + Vec3(0, 0, 0.078f), restR[3].rot * E(-60, 0, 30)}, "right at grip 3");
  EXPECT_FALSE(anim->GetBool("rightOpen"));
  expectWorld(left[1], {turnedLeft.pos + (l4.pos - turnedLeft.pos) * 0.4f, glm::slerp(turnedLeft.rot, l4.rot, 0.4f)},
              "left 40% of the way to grip 4");
  EXPECT_TRUE(anim->GetBool("leftOpen"));
}

// One steering angle beyond the negative open bands, with the rule that then places the left hand.
struct FarLeft {
  float s;
  bool leftFromGrip3Rest;  // step L9 applies (s < -200)
};

class HandsFarLeft : public Hands, public ::testing::WithParamInterface<FarLeft> {};

TEST_P(HandsFarLeft, TheRightHandRestsOnGrip5AndTheLeftOnGrip3BothClosed) {
  const float s = GetParam().s;
  const Pose r5{right[5]->transform().position(), right[5]->transform().rotation()};
  h->poseFor(s);
  // a = 0 until s falls below -280: grip 5 keeps its rest pose and the hand is on it.
  expectLocal(right[5], restR[5], "grip 5 unmoved");
  expectWorld(right[1], r5, "right on grip 5");
  EXPECT_FALSE(anim->GetBool("rightOpen"));
  if (GetParam().leftFromGrip3Rest) {
    // For s = -220 this gives 40 degrees, a shift of 0.052 and a roll of -20. At -200 it would
    // give 60, exactly the fixed pose of the other branch, so the hand doesn't jump where the
    // rules meet.
    const float d = s + 260.f;
    EXPECT_EQ(h->leftAngle(), d);
    expectLocal(left[1], {restL[3].pos + Vec3(0, 0, 0.0013f * d), restL[3].rot * E(-d, 0, -0.5f * d)},
                "left from grip 3's rest pose");
  } else {
    expectLocal(left[1], {restL[3].pos + Vec3(0, 0, 0.078f), restL[3].rot * E(-60, 0, -30)}, "left at grip 3");
  }
  EXPECT_FALSE(anim->GetBool("leftOpen"));
}

// Test names can't contain a minus sign, so -220 becomes minus220.
INSTANTIATE_TEST_SUITE_P(Angles, HandsFarLeft, ::testing::Values(FarLeft{-220.f, true}, FarLeft{-200.f, false}),
                         [](const auto& info) { return "minus" + std::to_string(static_cast<int>(-info.param.s)); });

TEST_F(Hands, TheOpenFlagsFollowTheirBands) {
  struct Band {
    float s;
    bool rightOpen, leftOpen;
  };
  // Each pair of rows straddles a band edge: 60, 110 and 190 still belong to the band below them.
  // Negative angles mirror the positive ones with the hands swapped.
  for (Band b : {Band{60.f, false, false}, Band{61.f, true, false}, Band{110.f, true, false},
                 Band{111.f, false, true}, Band{190.f, false, true}, Band{191.f, false, false},
                 Band{-60.f, false, false}, Band{-61.f, false, true}, Band{-110.f, false, true},
                 Band{-111.f, true, false}, Band{-190.f, true, false}, Band{-191.f, false, false}}) {
    h->poseFor(b.s);
    EXPECT_EQ(anim->GetBool("rightOpen"), b.rightOpen) << "s = " << b.s;
    EXPECT_EQ(anim->GetBool("leftOpen"), b.leftOpen) << "s = " << b.s;
  }
}

TEST_F(Hands, TheInputIsClampedTo340EitherWay) {
  Input::setAxisOverride("Horizontal", 1.f);
  omni::haxis = 4.f;
  frames(1);
  EXPECT_EQ(h->steerAngle(), 340.f);
  Input::setAxisOverride("Horizontal", -1.f);
  // The second pair of inputs stays inside the limit, so its result passes through unclamped and
  // keeps its sign.
  omni::haxis = -0.5f;
  frames(1);
  EXPECT_FLOAT_EQ(h->steerAngle(), -127.5f);
  Input::setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
}

// The shipped buses: the driver's hands reach their goals on the cab's wheel.
class BusDriver : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(BusDriver, BothHandsAreOnTheirGoalsAtRestAndInATurn) {
  // This suite doesn't derive from Hands, so it has to clear the shared input and steering state
  // itself, here and again at the end.
  Input::reset();
  omni::reset();
  GameObject* bus = InstantiatePrefab("buses/bus" + std::to_string(GetParam()), nullptr);
  ASSERT_NE(bus, nullptr);
  GameObject* cam = bus->findChild("Cameras/Cam0");
  ASSERT_NE(cam, nullptr);
  // The driver hangs under this camera, so it can't be active before the camera is.
  cam->SetActive(true);
  GameObject* d = cam->findChild("Driver");
  ASSERT_NE(d, nullptr);
  auto* hs = d->GetComponent<hands>();
  ASSERT_NE(hs, nullptr);
  for (float axis : {0.f, 0.6f, -0.6f}) {
    omni::haxis = axis;
    // The frames let the new axis value reach the goals and the arms before the distance is
    // measured.
    frames(2);
    for (const char* side : {"R", "L"}) {
      GameObject* goal = cam->findChild(std::string("CabFrame/CabWheel/Grips") + side + "/Goal" + side);
      GameObject* hand = d->findChild(std::string("UpperArm") + side + "/ForeArm" + side + "/Hand" + side);
      ASSERT_TRUE(goal && hand);
      EXPECT_LT(glm::length(goal->transform().position() - hand->transform().position()), 0.005f)
          << "hand " << side << " at axis " << axis;
    }
  }
  omni::reset();
}

// The parameter is the number in the prefab name, so these are bus0, bus1 and bus2.
INSTANTIATE_TEST_SUITE_P(Buses, BusDriver, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace cb::test
