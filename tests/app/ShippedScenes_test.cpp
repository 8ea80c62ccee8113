// Every scene the game ships: each name in the build list has its file and
// loads, and so does every scene file in the folder (the debug scenes that
// --scene opens are not in the list). A listed scene without a file fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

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

}  // namespace
}  // namespace cb::test
