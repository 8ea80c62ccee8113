// Every scene the game ships: each name in the build list has its file and
// loads, and so does every scene file in the folder (the debug scenes that
// --scene opens are not in the list). A listed scene without a file fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"
#include "session/GameManager.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

class ShippedScenes : public EngineTest {
 protected:
  ShippedScenes() { GameManager::Instance().resetForTests(); }
  ~ShippedScenes() override { GameManager::Instance().resetForTests(); }

  /// Loads `name` now and runs two seconds of frames on it.
  void loadAndRun(const std::string& name) {
    SCOPED_TRACE("scene " + name);
    ASSERT_TRUE(fs::exists(engine->assetsDir() / "scenes" / (name + ".json"))) << "no file for " << name;
    ASSERT_EQ(engine->scenes().loadNow(name), "");
    EXPECT_EQ(engine->scenes().activeName(), name);
    EXPECT_FALSE(engine->roots().empty()) << "an empty scene";
    advance(2.0, 1.0 / 60.0);
  }
};

TEST_F(ShippedScenes, EverySceneOfTheBuildListHasItsFileAndLoads) {
  const std::vector<std::string>& list = engine->scenes().buildList();
  ASSERT_GE(list.size(), 3u) << "the splash, the menu and the career scene at least";
  EXPECT_EQ(list[0], "splash");
  EXPECT_EQ(list[1], "menu");
  std::set<std::string> seen;
  for (const std::string& name : list) {
    EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
    loadAndRun(name);
  }
}

TEST_F(ShippedScenes, EverySceneFileLoads) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(engine->assetsDir() / "scenes")) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() != ".json" || stem == "build") continue;
    ++files;
    loadAndRun(stem);
  }
  EXPECT_GE(files, 3);
}

// A long game goes splash, menu, level, splash, menu, level ... in one
// process (the autopilot's soak plays 1,000 levels so): every visit
// to a level must leave exactly what the visit before it left, so nothing
// the level built (its objects, components, spawned traffic and passengers,
// duplicated keep-alive singletons) stays behind when the next scene loads.
TEST_F(ShippedScenes, GoingBackAndForthToALevelLeavesNoObjectBehind) {
  for (const std::string level : {"Environment", "BusParkingMode", "BusGamePlayEvent"}) {
    SCOPED_TRACE(level);
    std::vector<size_t> live;
    for (int visit = 0; visit < 3; ++visit) {
      for (const std::string& name : {std::string("splash"), std::string("menu"), level}) {
        ASSERT_EQ(engine->scenes().loadNow(name), "");
        advance(1.0, 1.0 / 30.0);
      }
      live.push_back(Object::liveCount());
    }
    // The first visit may make what the game keeps for good (singletons
    // that survive scene loads); from then on the count stays put.
    for (size_t v = 2; v < live.size(); ++v)
      EXPECT_EQ(live[v], live[1]) << "objects alive in the level at visit " << v + 1 << " of " << level;
  }
}

}  // namespace
}  // namespace cb::test
