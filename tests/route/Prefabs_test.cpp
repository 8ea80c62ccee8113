// Every route prefab loads with its components and the references inside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/SceneLoader.h"
#include "route/BusStop.h"
#include "route/TrafficLight.h"
#include "tests/route/RouteFixture.h"

namespace cb::test {
namespace {

// The route fixture supplies the engine, so the folder scanned is the one prefabs are loaded from.
class RoutePrefabTest : public RouteTest {};

TEST_F(RoutePrefabTest, EveryRoutePrefabInstantiates) {
  int n = 0;
  for (const auto& f : std::filesystem::directory_iterator(engine->assetsDir() / "prefabs" / "route")) {
    if (f.path().extension() != ".json") continue;
    const std::string name = "route/" + f.path().stem().string();
    EXPECT_NE(InstantiatePrefab(name), nullptr) << name;
    ++n;
  }
  // A floor on the count, since an empty folder would pass the loop without checking anything.
  EXPECT_GE(n, 10);
  // The light's zones are read only after two frames have run.
  frames(2);
  auto* light = GameObject::Find("TrafficLight")->GetComponent<TrafficLight>();
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(light->redZones.size(), 1u);
  EXPECT_FALSE(light->redZones[0]->activeSelf()) << "green at the start: the red zone is off";
  EXPECT_NE(GameObject::Find("PickUpStop")->GetComponent<BusStop>(), nullptr);
}

}  // namespace
}  // namespace cb::test
