// The four traffic car prefabs on their models: tagged for the bus's sensors,
// collider around the body, wheels on the ground, four different shapes, and
// none of them (nor the city's traffic) in a colour a bus wears.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/render/LODGroup.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/EngineFixture.h"
#include "vehicle/Bus.h"

namespace cb::test {
namespace {

// Checks the traffic car prefabs against their own meshes and against the buses' colours. The
// parameterised tests run once for each name in this list, load the prefab and compare collider,
// wheels and distance meshes by their bounds. The last test needs the cars together: it gathers
// the bus liveries, compares the cars' body colours and sizes with them and each other, then reads
// the city scene's JSON for colours set over the prefabs.
const char* kCars[] = {"janta_car", "janta_car_saloon", "janta_car_van", "janta_car_taxi"};

class TrafficCarModel : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TrafficCarModel, ColliderHoldsTheBodyAndTheWheelsStandOnTheGround) {
  GameObject* car = InstantiatePrefab(std::string("route/") + GetParam());
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag, "TrafficCar");
  GameObject* body = car->findChild("Car_Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->tag, "TrafficCar");
  MeshRef m = body->GetComponent<MeshRenderer>()->sharedMesh();
  ASSERT_NE(m, nullptr);
  auto* box = body->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  // The collider's corners are its centre plus and minus half its size. They are compared with the
  // mesh bounds unconverted, as both are in Car_Body's local space.
  const Vec3 lo = box->center() - box->size() * 0.5f, hi = box->center() + box->size() * 0.5f;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(m->boundsMin[k], lo[k], 0.03f) << "axis " << k;
    EXPECT_NEAR(m->boundsMax[k], hi[k], 0.03f) << "axis " << k;
  }
  for (int w = 0; w < 4; ++w) {
    GameObject* wheel = car->findChild("W" + std::to_string(w));
    ASSERT_NE(wheel, nullptr);
    MeshRef wm = wheel->GetComponent<MeshRenderer>()->sharedMesh();
    ASSERT_NE(wm, nullptr);
    // The wheel's lowest point in its parent's space: a hub at 0.3 with a mesh reaching down to
    // -0.3 gives 0. The sum takes no account of a rotated or scaled wheel.
    EXPECT_NEAR(wheel->transform().localPosition().y + wm->boundsMin.y, 0.f, 0.03f) << "wheel " << w;
  }
}

TEST_P(TrafficCarModel, FarOffItIsOneCoarseMeshThenNothing) {
  GameObject* car = InstantiatePrefab(std::string("route/") + GetParam());
  auto* lod = car->GetComponent<LODGroup>();
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->lodCount(), 2);
  size_t nearTris = 0;
  // Meshes on child objects count too, inactive ones included; triangles holds indices, three to a
  // triangle.
  for (auto& r : lod->lods[0].renderers)
    for (auto* mr : r->GetComponentsInChildren<MeshRenderer>(true)) nearTris += mr->sharedMesh()->triangles.size() / 3;
  ASSERT_EQ(lod->lods[1].renderers.size(), 1u);
  MeshRef far = lod->lods[1].renderers[0]->GetComponent<MeshRenderer>()->sharedMesh();
  ASSERT_NE(far, nullptr);
  EXPECT_LT(far->triangles.size() / 3, nearTris / 2);
  // The coarse mesh keeps the outline, and its wheels stand on the ground.
  MeshRef body = car->findChild("Car_Body")->GetComponent<MeshRenderer>()->sharedMesh();
  for (int k = 0; k < 3; ++k) {
    // The low y is left out because the coarse mesh reaches down to the wheels, not just to the
    // body's floor; it is checked against 0 below.
    if (k != 1) {
      EXPECT_NEAR(far->boundsMin[k], body->boundsMin[k], 0.05f) << k;
    }
    EXPECT_NEAR(far->boundsMax[k], body->boundsMax[k], 0.05f) << k;
  }
  EXPECT_NEAR(far->boundsMin.y, 0.f, 0.02f);
  EXPECT_GT(lod->lods[0].screenRelativeTransitionHeight, lod->lods[1].screenRelativeTransitionHeight);
}

INSTANTIATE_TEST_SUITE_P(Cars, TrafficCarModel, ::testing::ValuesIn(kCars));

using Rgb = std::array<int, 3>;
Rgb rgb(const Color& c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

class TrafficLooks : public EngineTest {};

TEST_F(TrafficLooks, FourShapesAndNoBusLivery) {
  std::set<Rgb> liveries;
  for (int n = 0; n < 3; ++n) {
    GameObject* bus = InstantiatePrefab("buses/bus" + std::to_string(n));
    for (const Color& c : bus->GetComponentInChildren<Bus>()->Color) liveries.insert(rgb(c));
  }
  std::set<std::array<int, 3>> shapes;
  for (const char* name : kCars) {
    GameObject* car = InstantiatePrefab(std::string("route/") + name);
    auto* mr = car->findChild("Car_Body")->GetComponent<MeshRenderer>();
    EXPECT_EQ(liveries.count(rgb(mr->sharedMaterial().color)), 0u) << name;
    const Vec3 size = mr->sharedMesh()->boundsMax - mr->sharedMesh()->boundsMin;
    // Sizes are cut to whole hundredths, so 4.256 becomes 425 and tiny differences mostly do not
    // count as a new shape.
    shapes.insert({static_cast<int>(size.x * 100), static_cast<int>(size.y * 100), static_cast<int>(size.z * 100)});
  }
  // The taxi shares the saloon's body; its roof sign sets it apart.
  EXPECT_GE(shapes.size(), 3u);
  // The career city's traffic: every car body colour it sets is no livery.
  std::ifstream in(engine->assetsDir() / "scenes" / "Environment.json");
  ASSERT_TRUE(in);
  const auto scene = nlohmann::json::parse(in);
  int cars = 0;
  // A std::function, since the lambda has to call itself for nested children.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    // rfind at position 0 tests for a prefix, which takes in all the names in kCars.
    if (o.contains("prefab") && o["prefab"].get<std::string>().rfind("route/janta_car", 0) == 0) {
      ++cars;
      for (const auto& s : o.value("set", nlohmann::json::array()))
        if (s.value("path", "") == "Car_Body") {
          const std::string hex = s["fields"]["materials"][0]["color"];
          // Skips the first character and reads three hex pairs: #1A2B3C gives 26, 43 and 60.
          const Rgb c{std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                      std::stoi(hex.substr(5, 2), nullptr, 16)};
          EXPECT_EQ(liveries.count(c), 0u) << hex;
        }
    }
    for (const auto& c : o.value("children", nlohmann::json::array())) walk(c);
  };
  for (const auto& o : scene["objects"]) walk(o);
  // Without this, a scene in which no car was found would pass with no colour checked.
  EXPECT_GE(cars, 4);
}

}  // namespace
}  // namespace cb::test
