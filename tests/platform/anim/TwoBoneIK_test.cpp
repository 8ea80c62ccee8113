// The arms' inverse kinematics: a reachable goal is met, the elbow bends to
// the hint's side, an unreachable goal straightens the arm towards it; and the
// animation controller's IK pass poses a real bone chain from the goals an
// IK handler sets.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/anim/TwoBoneIK.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Measures solveTwoBone on bare vectors, then runs the same bone lengths through Animator on a
// chain of game objects. The solver cases check the returned elbow, hand and reached flag. In the
// engine cases the Reach component passes goal, hint and weights to the Animator from its
// callback, and the tests read the bones' world positions after some frames. With these lengths
// the hand can be between 0.02 (folded) and 0.58 (straight) from the shoulder.
constexpr float kUpper = 0.3f, kLower = 0.28f;

// Goal and hint are both points in the shoulder's space, not directions; the test subtracts the
// shoulder from each.
struct Case {
  const char* what;
  Vec3 goal, hint;
};

class TwoBone : public ::testing::TestWithParam<Case> {};

TEST_P(TwoBone, ReachesTheGoalWithBonesKeptAndTheElbowOnTheHintSide) {
  const Case& c = GetParam();
  const Vec3 shoulder(0.2f, -0.3f, -0.08f);
  const TwoBonePose p = solveTwoBone(shoulder, kUpper, kLower, c.goal, c.hint);
  EXPECT_TRUE(p.reached) << c.what;
  EXPECT_LT(glm::length(p.hand - c.goal), 1e-4f) << c.what;
  EXPECT_NEAR(glm::length(p.elbow - shoulder), kUpper, 1e-4f) << c.what;
  EXPECT_NEAR(glm::length(p.hand - p.elbow), kLower, 1e-4f) << c.what;
  // The elbow lies off the shoulder-goal line towards the hint.
  const Vec3 n = glm::normalize(c.goal - shoulder);
  // Removes the part along the shoulder-goal line, leaving the sideways offset; a positive dot
  // product of two such offsets means the same side.
  auto off = [&](Vec3 q) { return (q - shoulder) - glm::dot(q - shoulder, n) * n; };
  EXPECT_GT(glm::dot(off(p.elbow), off(c.hint)), 0.f) << c.what;
  // The farthest goal, about 0.53 away, still puts the elbow about 0.11 off the line, well above
  // this bound.
  EXPECT_GT(glm::length(off(p.elbow)), 0.01f) << c.what << ": a bent arm";
}

// Goals added here must stay between 0.02 and 0.58 from the shoulder, or reached turns false. The
// first two share a goal, so only the hint can move the elbow between them.
INSTANTIATE_TEST_SUITE_P(
    Goals, TwoBone,
    ::testing::Values(Case{"forward, elbow out and down", {0.15f, -0.12f, 0.4f}, {0.7f, -0.6f, 0.f}},
                      Case{"same goal, elbow up", {0.15f, -0.12f, 0.4f}, {0.2f, 0.5f, 0.1f}},
                      Case{"close in, elbow out", {0.25f, -0.35f, 0.1f}, {0.9f, -0.3f, 0.f}},
                      Case{"across the body, elbow down", {-0.1f, -0.2f, 0.35f}, {0.3f, -0.9f, 0.1f}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TwoBoneLimits, AnUnreachableGoalStraightensTheArmTowardsIt) {
  const Vec3 shoulder(0, 0, 0), goal(0, 0, 2.f);
  const TwoBonePose p = solveTwoBone(shoulder, kUpper, kLower, goal, Vec3(1, 0, 0));
  EXPECT_FALSE(p.reached);
  EXPECT_LT(glm::length(p.hand - Vec3(0, 0, kUpper + kLower)), 1e-4f);
  // Looser than the hand's bound: near full stretch, a tiny shortfall of the hand goes with a much
  // larger sideways shift of the elbow.
  EXPECT_LT(glm::length(p.elbow - Vec3(0, 0, kUpper)), 1e-3f);
}

TEST(TwoBoneLimits, AGoalInsideTheShoulderFoldsTheArmWithoutNaN) {
  const Vec3 shoulder(0, 0, 0);
  // Both goals are nearer than the folded arm's 0.02, and the first gives no direction at all,
  // where normalizing would divide by zero.
  for (Vec3 goal : {Vec3(0, 0, 0), Vec3(0, 0, 0.01f)}) {
    const TwoBonePose p = solveTwoBone(shoulder, kUpper, kLower, goal, Vec3(1, 0, 0));
    EXPECT_FALSE(p.reached);
    EXPECT_FALSE(std::isnan(p.elbow.x) || std::isnan(p.hand.x));
    EXPECT_NEAR(glm::length(p.hand - shoulder), kUpper - kLower, 1e-4f);
    EXPECT_NEAR(glm::length(p.elbow - shoulder), kUpper, 1e-4f);
  }
}

// An IK handler that asks for the right hand at a goal.
struct Reach : Component, AnimatorIKHandler {
  Vec3 goal{0, 0, 0}, hint{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float weight = 1.f;
  int calls = 0;
  void OnAnimatorIK(int) override {
    ++calls;
    // Found on its own object, so Reach must sit beside the Animator.
    auto* a = gameObject().GetComponent<Animator>();
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, weight);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, weight);
    a->SetIKPosition(AvatarIKGoal::RightHand, goal);
    a->SetIKRotation(AvatarIKGoal::RightHand, rotation);
    // The hint keeps full weight even when the goal's weight is 0, so that case also shows that a
    // hint alone does not move the arm.
    a->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1.f);
    a->SetIKHintPosition(AvatarIKHint::RightElbow, hint);
  }
};

class AnimatorIK : public EngineTest {
 protected:
  // A driver with a right arm hanging from (0.2, 1.4, 0): bones along -y.
  void build() {
    body = GameObject::Create("Driver");
    upper = GameObject::Create("UpperArmR", GameObject::Create("Shoulders", body));
    upper->transform().setLocalPosition(Vec3(0.2f, 1.4f, 0));
    fore = GameObject::Create("ForeArmR", upper);
    fore->transform().setLocalPosition(Vec3(0, -kUpper, 0));
    hand = GameObject::Create("HandR", fore);
    hand->transform().setLocalPosition(Vec3(0, -kLower, 0));
    body->AddComponent<Animator>();
    reach = body->AddComponent<Reach>();
  }
  // Null until build() runs, so a test calls it first.
  GameObject *body = nullptr, *upper = nullptr, *fore = nullptr, *hand = nullptr;
  Reach* reach = nullptr;
};

TEST_F(AnimatorIK, ThePassPutsTheHandOnTheGoalFrameAfterFrame) {
  build();
  reach->hint = Vec3(0.8f, 0.9f, -0.2f);
  reach->rotation = quatFromEuler({0, 0, 30});
  // The goals lie about 0.46, 0.44 and 0.37 from the shoulder, all within reach. The arm is not
  // rebuilt between them.
  for (Vec3 goal : {Vec3(0.15f, 1.35f, 0.45f), Vec3(0.05f, 1.5f, 0.4f), Vec3(0.3f, 1.2f, 0.3f)}) {
    reach->goal = goal;
    frames(3);
    EXPECT_LT(glm::length(hand->transform().position() - goal), 1e-3f);
    EXPECT_NEAR(glm::length(fore->transform().position() - upper->transform().position()), kUpper, 1e-4f);
    EXPECT_GT(fore->transform().position().x, 0.2f) << "the elbow bends out, to the hint's side";
    // The absolute value is needed because q and -q are the same rotation; 0.9999 allows about 1.6
    // degrees.
    EXPECT_GT(std::abs(glm::dot(hand->transform().rotation(), reach->rotation)), 0.9999f);
  }
  // Three goals of three frames each: at least one callback per frame.
  EXPECT_GE(reach->calls, 9);
}

TEST_F(AnimatorIK, WeightZeroLeavesTheArmAsAnimated) {
  build();
  reach->goal = Vec3(0.15f, 1.35f, 0.45f);
  reach->weight = 0.f;
  const Vec3 rest = hand->transform().position();
  frames(3);
  EXPECT_LT(glm::length(hand->transform().position() - rest), 1e-5f);
}

}  // namespace
}  // namespace cb::test
