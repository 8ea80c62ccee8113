// Bodies made together enter the physics world together: a crowd of traffic
// made in one frame is complete on its first frame (every car is seen by a
// ray, every car parked on a zone reports entering it, a body dropped on a
// car collides with it), whether the crowd is a handful filed into the
// broadphase as it stands or hundreds it is rebuilt around; a car made later
// beside it enters as well, and the crowd taken away at once leaves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

/// Which cars' bodies are inside any of the zones.
struct Occupants {
  std::set<Collider*> inside;
};

/// On each zone: reports to the zones' shared record.
class ZoneWatch : public Component {
 public:
  Occupants* record = nullptr;
  void OnTriggerEnter(Collider* c) override {
    if (c->gameObject().name == "Car_Body") record->inside.insert(c);
  }
  void OnTriggerExit(Collider* c) override { record->inside.erase(c); }
};

/// Counts collisions of a body.
class Bumps : public Component {
 public:
  int n = 0;
  void OnCollisionEnter(const Collision&) override { ++n; }
};

struct Crowd {
  std::vector<GameObject*> cars;
  std::vector<Collider*> onZone;  // the cars' bodies that stand on the zone
};

/// `n` kinematic cars in rows of 20 along x, 6 apart, rows 10 apart in z
/// from `zFirst`; the rows at z = 0, 20, 40, ... stand on a zone.
Crowd makeCrowd(int n, float zFirst) {
  Crowd crowd;
  for (int i = 0; i < n; ++i) {
    GameObject* car = GameObject::Create("Car" + std::to_string(i));
    const int row = i / 20;
    car->transform().setPosition({6.f * (i % 20), 0, zFirst + 10.f * row});
    car->AddComponent<Rigidbody>()->setKinematic(true);
    GameObject* body = GameObject::Create("Car_Body", car);
    auto* box = body->AddComponent<BoxCollider>();
    box->setSize({1.8f, 1.2f, 4.2f});
    crowd.cars.push_back(car);
    if (static_cast<int>(zFirst + 10.f * row) % 20 == 0) crowd.onZone.push_back(box);
  }
  return crowd;
}

/// Zones 4 deep in z at z = 0, 20, 40, ... up to `zEnd`, across every car's x.
void makeZones(float zEnd, Occupants& record) {
  for (float z = 0; z <= zEnd; z += 20) {
    GameObject* g = GameObject::Create("Zone");
    g->transform().setPosition({57, 0, z});
    auto* box = g->AddComponent<BoxCollider>();
    box->setSize({130, 2, 4});
    box->setIsTrigger(true);
    g->AddComponent<ZoneWatch>()->record = &record;
  }
}

void expectEveryCarSeenFromAbove(const Crowd& crowd, const char* label) {
  int missed = 0;
  for (GameObject* car : crowd.cars) {
    RaycastHit hit;
    // Off the roof's middle, where a box may sit.
    const Vec3 above = car->transform().position() + Vec3(0.6f, 10, 1.5f);
    if (!Physics::Raycast(above, {0, -1, 0}, hit, 20.f) || hit.rigidbody != car->GetComponent<Rigidbody>()) ++missed;
  }
  EXPECT_EQ(missed, 0) << label << ": cars a ray from above does not find";
}

struct CrowdCase {
  const char* label;
  int cars;
};

class CrowdEntry : public EngineTest, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdEntry, IsCompleteOnItsFirstFrame) {
  const CrowdCase& c = GetParam();
  const float zEnd = 10.f * (c.cars / 20 + 2);
  Occupants zones;
  makeZones(zEnd, zones);
  frames(1);
  Crowd crowd = makeCrowd(c.cars, 0.f);
  // A loose box dropped onto the middle car, made in the same frame.
  GameObject* middle = crowd.cars[crowd.cars.size() / 2];
  GameObject* drop = GameObject::Create("Drop");
  drop->transform().setPosition(middle->transform().position() + Vec3(0, 0.84f, 0));  // touching its roof
  drop->AddComponent<Rigidbody>()->mass = 10;
  drop->AddComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  Bumps* bumps = drop->AddComponent<Bumps>();
  frames(1);

  expectEveryCarSeenFromAbove(crowd, c.label);
  EXPECT_EQ(zones.inside.size(), crowd.onZone.size()) << c.label;
  for (Collider* car : crowd.onZone) EXPECT_TRUE(zones.inside.count(car)) << c.label;
  EXPECT_GE(bumps->n, 1) << c.label << ": the box touches the car below it";

  // One more car made later, beside the crowd on the first zone, enters on its own.
  Crowd late = makeCrowd(1, 0.f);
  late.cars[0]->transform().setPosition({-6, 0, 0});
  frames(1);
  expectEveryCarSeenFromAbove(late, c.label);
  EXPECT_TRUE(zones.inside.count(late.onZone[0])) << c.label << ": the late car";

  // The whole crowd taken away in one frame: the rays find nothing where it
  // stood, and the late car is still there.
  std::vector<Vec3> stood;
  for (GameObject* car : crowd.cars) stood.push_back(car->transform().position());
  for (GameObject* car : crowd.cars) Destroy(car);
  frames(1);
  int found = 0;
  for (const Vec3& p : stood) found += Physics::Raycast(p + Vec3(0.6f, 10, 1.5f), {0, -1, 0}, 20.f) ? 1 : 0;
  EXPECT_EQ(found, 0) << c.label << ": cars taken away are out of the world";
  expectEveryCarSeenFromAbove(late, c.label);
}

// A handful is filed into the tree as it stands; hundreds rebuild the tree
// around them (the threshold is 16 and an eighth of the tree).
INSTANTIATE_TEST_SUITE_P(Sizes, CrowdEntry,
                         ::testing::Values(CrowdCase{"handful", 5}, CrowdCase{"hundreds", 600}),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(CrowdEntry, ASecondCrowdBesideTheFirstIsCompleteToo) {
  Occupants zones;
  makeZones(320, zones);
  Crowd first = makeCrowd(300, 0.f);
  frames(1);
  // Made after the first crowd's tree was balanced, in the rows behind it.
  Crowd second = makeCrowd(300, 160.f);
  frames(1);
  expectEveryCarSeenFromAbove(first, "first");
  expectEveryCarSeenFromAbove(second, "second");
  EXPECT_EQ(zones.inside.size(), first.onZone.size() + second.onZone.size());
}

}  // namespace
}  // namespace cb::test
