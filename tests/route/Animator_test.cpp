// The street characters' walk cycle keeps pace with how fast they move, so
// their feet do not slide, and eases back to standing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/anim/Animator.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// A walker moved by hand at a speed, as the walking scripts move them.
struct Walker : Component {
  float speed = 1.f;
  void Update() override {
    transform().setPosition(transform().position() + Vec3(0, 0, speed * Time::deltaTime()));
  }
};

class WalkCycle : public EngineTest, public ::testing::WithParamInterface<float> {};

TEST_P(WalkCycle, StepsAtTheSpeedTheCharacterMoves) {
  GameObject* g = GameObject::Create("Walker");
  for (const char* limb : {"LegL", "LegR", "ArmL", "ArmR"}) GameObject::Create(limb, g);
  auto* anim = g->AddComponent<Animator>();
  g->AddComponent<Walker>()->speed = GetParam();
  anim->SetBool("walk", true);
  // Count full cycles: the left leg passing forward through upright.
  int cycles = 0;
  float last = 0.f;
  const double seconds = 10.0;
  for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
    frames(1);
    const float now = anim->legSwing();
    if (last < 0.f && now >= 0.f) ++cycles;
    last = now;
  }
  const float expected = GetParam() * static_cast<float>(seconds) / anim->cycleLength();
  EXPECT_NEAR(cycles, expected, 1.01f) << "speed " << GetParam();
  // A cycle is two steps of a 0.88 m leg swinging 30 degrees: about 1.76 m.
  EXPECT_NEAR(anim->cycleLength(), 1.76f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WalkCycle, ::testing::Values(0.8f, 1.3f, 3.0f));

class WalkStop : public EngineTest {};

TEST_F(WalkStop, StandingEasesTheLimbsBackToRest) {
  GameObject* g = GameObject::Create("Walker");
  GameObject* leg = GameObject::Create("LegL", g);
  auto* anim = g->AddComponent<Animator>();
  anim->SetBool("walk", true);  // on the spot: the set cadence
  frames(10);
  EXPECT_GT(std::abs(anim->legSwing()), 1.f);
  anim->SetBool("walk", false);
  frames(30);
  EXPECT_EQ(anim->legSwing(), 0.f);
  EXPECT_NEAR(leg->transform().localEulerAngles().x, 0.f, 1e-3f);
}

// A limb turned by something else (a script, a fall) is posed again the next
// frame, standing as well as walking.
TEST_F(WalkStop, ALimbTurnedFromOutsideIsPosedAgain) {
  GameObject* g = GameObject::Create("Walker");
  GameObject* leg = GameObject::Create("LegL", g);
  GameObject* arm = GameObject::Create("ArmR", g);
  auto* anim = g->AddComponent<Animator>();
  frames(3);  // standing
  const Quat legRest = leg->transform().localRotation(), armRest = arm->transform().localRotation();
  for (bool walking : {false, true}) {
    anim->SetBool("walk", walking);
    frames(2);
    leg->transform().setLocalRotation(quatFromEuler({40, 10, 0}));
    arm->transform().setLocalRotation(quatFromEuler({-25, 0, 5}));
    frames(1);
    const float swing = anim->legSwing();
    EXPECT_EQ(leg->transform().localRotation(), quatFromEuler({-swing, 0, 0})) << "walking " << walking;
    EXPECT_EQ(arm->transform().localRotation(), quatFromEuler({-swing * 0.7f, 0, 0})) << "walking " << walking;
  }
  anim->SetBool("walk", false);
  frames(60);
  EXPECT_EQ(leg->transform().localRotation(), legRest);
  EXPECT_EQ(arm->transform().localRotation(), armRest);
}

}  // namespace
}  // namespace cb::test
