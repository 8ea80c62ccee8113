// The modelled buses: their meshes against their colliders, doors that
// differ open and closed, and lamps that the cockpit switches.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/AddBrakeTorque.h"
#include "vehicle/BusLights.h"
#include "vehicle/rccCustomControl.h"

namespace cb::test {
namespace {

// Gives null both for a missing object and for one with no renderer, so a test can pass in the
// result of findChild() directly and fail on an assertion instead of a crash.
MeshRef meshOf(GameObject* g) {
  auto* mr = g ? g->GetComponent<MeshRenderer>() : nullptr;
  return mr ? mr->sharedMesh() : nullptr;
}

class BusLooks : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(BusLooks, BodyFillsTheColliderAndEveryPartHasAMesh) {
  GameObject* root = InstantiatePrefab("buses/bus" + std::to_string(GetParam()));
  ASSERT_NE(root, nullptr);
  MeshRef body = meshOf(root->findChild("BusModel/Body"));
  ASSERT_NE(body, nullptr);
  auto* box = root->findChild("ve_Bus_SP_collider_base")->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  // Opposite corners of the collider, from its centre and half its size. They are compared with
  // the mesh bounds as they stand, with no transform applied to either, so both must be modelled
  // around the same origin.
  const Vec3 lo = box->center() - box->size() * 0.5f, hi = box->center() + box->size() * 0.5f;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(body->boundsMin[k], lo[k], 0.03f) << "axis " << k;
    // Only a roof pod may rise above the collider.
    EXPECT_NEAR(body->boundsMax[k], hi[k], k == 1 ? 0.35f : 0.03f) << "axis " << k;
  }
  // Every renderer under the bus names a mesh that loads.
  for (auto* mr : root->GetComponentsInChildren<MeshRenderer>(true))
    EXPECT_NE(mr->sharedMesh(), nullptr) << mr->gameObject().path();
  // Tyres under the wheel arches: inside the body's length, touching down
  // below the body's floor.
  GameObject* tyres = root->findChild("BusModel/Tyres");
  for (size_t i = 0; i < tyres->childCount(); ++i) {
    GameObject* t = tyres->child(i);
    MeshRef tm = meshOf(t);
    ASSERT_NE(tm, nullptr);
    const Vec3 p = t->transform().localPosition();
    // The absolute value lets one check serve the front and rear tyres: whichever end a tyre is
    // at, its centre distance plus its half length must stay short of the collider's front face.
    EXPECT_LT(std::abs(p.z) + tm->boundsMax.z, hi.z);
    EXPECT_LT(p.y + tm->boundsMin.y, lo.y);
    EXPECT_NE(t->findChild("Rim"), nullptr);
  }
}

TEST_P(BusLooks, OpenDoorsStandOutWhereClosedOnesLieFlat) {
  GameObject* root = InstantiatePrefab("buses/bus" + std::to_string(GetParam()));
  // Doors and glass are reached by child index, so the order in the prefab matters: 1 is the open
  // door, 2 the closed one and 4 the glass. The tag check below stops the test if child 3 is no
  // longer the body model.
  GameObject* bc = root->findChild("BusModel")->child(3);
  ASSERT_EQ(bc->tag, "BusChild");
  MeshRef open = meshOf(bc->child(1)), closed = meshOf(bc->child(2));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(closed, nullptr);
  EXPECT_LT(closed->boundsMax.x - closed->boundsMin.x, 0.1f);  // flat in the flank
  // Compares outer edges on the +X side: with the closed door's edge at 1.25, the open one must
  // reach beyond 1.55.
  EXPECT_GT(open->boundsMax.x, closed->boundsMax.x + 0.3f);     // leaves swung out
  EXPECT_LT(bc->child(4)->GetComponent<MeshRenderer>()->sharedMaterial().color.a, 1.f);  // glass sees through
}

INSTANTIATE_TEST_SUITE_P(Buses, BusLooks, ::testing::Values(0, 1, 2));

// Bus 0 with its lamps. The brake flag is static and outlives a test, so it is cleared both before
// and after each one.
class BusLamps : public EngineTest {
 protected:
  BusLamps() {
    bus = InstantiatePrefab("buses/bus0");
    lamps = bus->GetComponentInChildren<BusLights>();
    AddBrakeTorque::isBreakPreessMe = false;
  }
  ~BusLamps() override { AddBrakeTorque::isBreakPreessMe = false; }
  Color colour(const Ref<GameObject>& g) { return g->GetComponent<MeshRenderer>()->sharedMaterial().color; }
  GameObject* bus = nullptr;
  BusLights* lamps = nullptr;
};

TEST_F(BusLamps, TheLightButtonCyclesDippedFullAndOff) {
  ASSERT_NE(lamps, nullptr);
  auto* cockpit = GameObject::Create("RCC Customized Control")->AddComponent<rccCustomControl>();
  frames(1);
  // The unlit colours are sampled from the bus itself, after one frame and before the first press,
  // and serve as the reference for each later comparison.
  const Color off = colour(lamps->headLights);
  const Color tailOff = colour(lamps->tailLights);
  // Light state after each press; the fourth press shows that the cycle starts again after off.
  const int expected[] = {1, 2, 0, 1};
  for (int want : expected) {
    cockpit->headlights();
    frames(1);
    EXPECT_EQ(lamps->headlights(), want);
    // Compares two truths: the lamp has its unlit colour exactly when the state is 0. This tells
    // lit from unlit, not dipped from full.
    EXPECT_EQ(colour(lamps->headLights) == off, want == 0);
    EXPECT_EQ(colour(lamps->tailLights) == tailOff, want == 0);
  }
}

TEST_F(BusLamps, IndicatorsBlinkOnTheChosenSideAndBrakeLightsFollowThePedal) {
  ASSERT_NE(lamps, nullptr);
  auto* cockpit = GameObject::Create("RCC Customized Control")->AddComponent<rccCustomControl>();
  // Minimal indicator objects for the cockpit to switch, each with an "Off" child showing and an
  // "On" child hidden. Find() looks them up by name below.
  for (const char* n : {"IndL", "IndR"}) {
    GameObject* g = GameObject::Create(n);
    GameObject::Create("Off", g);
    GameObject::Create("On", g)->SetActive(false);
  }
  cockpit->indicattorLeft = GameObject::Find("IndL");
  cockpit->indicattorRight = GameObject::Find("IndR");
  cockpit->IndicatorOnOff(1);
  EXPECT_EQ(lamps->indicatorSide(), 1);
  // Each set gathers the states seen over 50 frames, so the result does not depend on where in the
  // blink the loop begins: {false, true} means the lamp was seen both ways, {false} that it never
  // lit.
  std::set<bool> leftLit, rightLit;
  for (int i = 0; i < 50; ++i) {
    frames(1);
    leftLit.insert(colour(lamps->indicatorLeft) == lamps->indicatorColor);
    rightLit.insert(colour(lamps->indicatorRight) == lamps->indicatorColor);
  }
  EXPECT_EQ(leftLit, (std::set<bool>{false, true}));  // on and off within a second
  EXPECT_EQ(rightLit, std::set<bool>{false});
  cockpit->IndicatorOnOff(1);  // the same side again switches both off
  EXPECT_EQ(lamps->indicatorSide(), 0);

  frames(1);
  EXPECT_EQ(colour(lamps->brakeLights), lamps->tailOffColor);
  AddBrakeTorque::isBreakPreessMe = true;
  // The lamps need a frame to take up the changed flag before their colour is read.
  frames(1);
  EXPECT_EQ(colour(lamps->brakeLights), lamps->tailColor);
}

}  // namespace
}  // namespace cb::test
