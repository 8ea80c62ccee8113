// The signal zones' ground boxes the autopilot keeps between frames: each
// look gives exactly what a fresh look would, whatever changed since.
#include "app/lib/AutopilotZones.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

class AutopilotZones : public EngineTest {};

void expectSame(const std::optional<autopilot::GroundBox>& kept, const std::optional<autopilot::GroundBox>& fresh,
                const char* what) {
  ASSERT_EQ(kept.has_value(), fresh.has_value()) << what;
  if (!fresh) return;
  EXPECT_EQ(kept->center, fresh->center) << what;
  EXPECT_EQ(kept->axisX, fresh->axisX) << what;
  EXPECT_EQ(kept->half, fresh->half) << what;
}

// A signal head's zone under a junction under the city: every change up the
// chain, to the collider or to the zone object moves the box the driver sees.
TEST_F(AutopilotZones, KeptBoxFollowsEveryChangeOfTheZone) {
  GameObject* city = GameObject::Create("city");
  GameObject* junction = GameObject::Create("junction", city);
  GameObject* zone = GameObject::Create("RedZone", junction);
  auto* box = zone->AddComponent<BoxCollider>();
  box->setIsTrigger(true);
  box->setSize({8, 2, 3});
  zone->transform().setLocalPosition({0, 0, 6});

  autopilot::ZoneBoxes zones;
  expectSame(zones.of(zone), autopilot::groundBoxOf(zone), "first look");
  const int made = zones.remade();
  expectSame(zones.of(zone), autopilot::groundBoxOf(zone), "nothing changed");
  EXPECT_EQ(zones.remade(), made) << "an unchanged zone is not worked out again";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  BoxCollider* second = nullptr;
  const Change changes[] = {
      {"the city moved", [&] { city->transform().setLocalPosition({100, 0, -40}); }},
      {"the junction turned", [&] { junction->transform().setLocalRotation(quatFromEuler({0, 90, 0})); }},
      {"the city scaled", [&] { city->transform().setLocalScale({2, 1, 2}); }},
      {"the zone moved", [&] { zone->transform().setLocalPosition(zone->transform().localPosition() + Vec3(0, 0, 1.f)); }},
      {"the collider grew", [&] { box->setSize({12.f, box->size().y, box->size().z}); }},
      {"the collider's centre moved", [&] { box->setCenter({0, 0, -1}); }},
      {"the zone got a new parent", [&] { zone->transform().SetParent(&city->transform(), false); }},
      {"the collider was replaced",
       [&] {
         DestroyImmediate(box);
         second = zone->AddComponent<BoxCollider>();
         second->setSize({4, 2, 4});
       }},
      {"the zone stood on its side", [&] { zone->transform().setLocalRotation(quatFromEuler({0, 0, 90})); }},
  };
  for (const Change& c : changes) {
    c.apply();
    expectSame(zones.of(zone), autopilot::groundBoxOf(zone), c.what);
  }
  EXPECT_FALSE(zones.of(zone).has_value()) << "a zone on its side has no ground box";
  zone->transform().setLocalRotation(Quat(1, 0, 0, 0));
  expectSame(zones.of(zone), autopilot::groundBoxOf(zone), "the zone flat again");
  DestroyImmediate(second);
  EXPECT_FALSE(zones.of(zone).has_value()) << "a zone without its collider has no box";
  EXPECT_FALSE(zones.of(nullptr).has_value());
}

// The driver's zones asked for in a changing order, some of them gaining,
// losing or swapping their collider between looks: each answer is the fresh one.
TEST_F(AutopilotZones, ManyZonesInAnyOrderEachGetTheirOwnBox) {
  std::vector<GameObject*> z;
  for (int i = 0; i < 6; ++i) {
    z.push_back(GameObject::Create("Zone" + std::to_string(i)));
    z.back()->transform().setLocalPosition({10.f * i, 0, 0});
    if (i != 3) z.back()->AddComponent<BoxCollider>()->setSize({2.f + i, 1, 1});
  }
  autopilot::ZoneBoxes zones;
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0},
                                                {2, 2, 0, 5}, {1, 3, 5}, {0, 1, 2, 3, 4, 5}};
  for (size_t round = 0; round < orders.size(); ++round) {
    if (round == 2) z[3]->AddComponent<BoxCollider>()->setSize({9, 1, 9});
    if (round == 3) DestroyImmediate(z[1]->GetComponent<BoxCollider>());
    if (round == 4) z[1]->AddComponent<BoxCollider>()->setSize({5, 1, 7});
    for (int i : orders[round]) expectSame(zones.of(z[i]), autopilot::groundBoxOf(z[i]), z[i]->name.c_str());
  }
}

}  // namespace
}  // namespace cb::test
