// The autopilot in-process on the shipped city: the real HUD, cockpit, bus,
// physics and bus stops, levels chained through the result panel's NEXT
// button. Where the shipped scene's stop objects do not yet carry the stop
// component, the fixture adds it (with its trigger zone) to a copy of the
// scene, so the driving and the level flow are checked either way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/lib/Autopilot.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/Registration.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/omni.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path sourceAssets() {
  const char* env = std::getenv("CITYBUS_ASSETS");
  return env ? fs::path(env) : fs::path("assets");
}

// Rewards of the levels, read from the scene.
std::vector<int> g_rewards;

/// A copy of the assets whose career scene has a live stop on every stop object.
fs::path wiredAssets() {
  static const fs::path dir = [] {
    const fs::path out = fs::temp_directory_path() / ("citybus_city_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out / "scenes");
    for (const char* sub : {"prefabs", "sounds", "materials", "textures", "models"})
      if (fs::exists(sourceAssets() / sub)) fs::create_directory_symlink(fs::absolute(sourceAssets() / sub), out / sub);
    for (const auto& e : fs::directory_iterator(sourceAssets() / "scenes"))
      if (e.path().filename() != "Environment.json") fs::copy_file(e.path(), out / "scenes" / e.path().filename());
    std::ifstream in(sourceAssets() / "scenes" / "Environment.json");
    json scene = json::parse(in);
    std::function<void(json&, const std::string&)> walk = [&](json& o, const std::string& parent) {
      const std::string name = o.value("name", "");
      bool hasStop = false;
      for (auto& c : o.value("components", json::array()))
        if (c.value("type", "") == "BusStop") hasStop = true;
      // The level controller is a prefab; the scene sets its levels.
      for (auto& c : o.value("set", json::array()))
        if (c.value("component", "") == "GameController" && c["fields"].contains("levels") && g_rewards.empty())
          for (auto& lv : c["fields"]["levels"]) g_rewards.push_back(lv.value("reward_", 0));
      if (o.contains("prefab")) hasStop = true;  // a stop prefab brings its own
      if ((name == "PickUp" || name == "DropOff") && parent.rfind("Level_", 0) == 0 && !hasStop) {
        auto& comps = o["components"];
        if (!comps.is_array()) comps = json::array();
        comps.push_back({{"type", "BusStop"}});
        comps.push_back({{"type", "BoxCollider"},
                         {"fields", {{"isTrigger", true}, {"size", {5, 3, 16}}, {"center", {0, 1.5, 0}}}}});
      }
      if (o.contains("children"))
        for (auto& ch : o["children"]) walk(ch, name);
    };
    for (auto& o : scene["objects"]) walk(o, "");
    std::ofstream(out / "scenes" / "Environment.json") << scene.dump();
    return out;
  }();
  return dir;
}

struct Played {
  std::vector<LevelResult> results;
  uint64_t hash = 0;
  int64_t frames = 0;
  std::string out;
  bool done = false;
};

class AutopilotCity : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  /// A fresh store and session, as a new program start has.
  void fresh() {
    registerAllTypes();
    store = std::make_unique<MemoryStore>();
    Prefs::install(store.get());
    GameManager::Instance().resetForTests();
    omni::reset();
    Input::reset();
    Application::resetQuit();
    Random::seed(5);
  }
  void TearDown() override {
    Input::reset();
    Prefs::install(nullptr);
  }

  Played play(int first, int last) {
    Played p;
    AutopilotConfig cfg;
    cfg.firstLevel = first;
    cfg.lastLevel = last;
    cfg.quitWhenDone = false;
    std::ostringstream out;
    Autopilot pilot(cfg, &out);
    {
      Engine engine(EngineConfig{wiredAssets()});
      engine.addSystem(&pilot);
      selectCareerLevel(first);
      const std::string err = engine.scenes().loadNow("Environment");
      EXPECT_EQ(err, "");
      const int64_t limit = int64_t(360.0 * 60) * (last - first + 1);  // six simulated minutes a level
      while (err.empty() && !pilot.done() && engine.clock().frameCount < limit) engine.step(1.0 / 60.0);
      p.done = pilot.done();
      p.results = pilot.results();
      p.hash = stateHash(engine);
      p.frames = engine.clock().frameCount;
      engine.removeSystem(&pilot);
    }
    p.out = out.str();
    return p;
  }

  std::unique_ptr<MemoryStore> store;
};

TEST_F(AutopilotCity, PlaysTheFirstThreeLevelsThroughTheirButtonsAndIsPaid) {
  const Played p = play(0, 2);
  ASSERT_TRUE(p.done) << p.out;
  ASSERT_EQ(p.results.size(), 3u) << p.out;
  int balance = 0;
  for (int i = 0; i < 3; ++i) {
    const LevelResult& r = p.results[i];
    SCOPED_TRACE(Autopilot::formatResult(r));
    EXPECT_EQ(r.level, i);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.penalties, 0);
    ASSERT_GT(g_rewards.size(), size_t(i));
    EXPECT_EQ(r.rewardPaid, g_rewards[i]);
    // Between levels the autopilot goes back through the menu and may buy a
    // garage part: the next level starts from what is left, never from more.
    const int before = r.coins - r.rewardPaid;
    EXPECT_LE(before, balance);
    EXPECT_GE(before, 0);
    balance = r.coins;
  }
  EXPECT_EQ(store->getInt("Coins"), balance);
  EXPECT_LT(balance, g_rewards[0] + g_rewards[1] + g_rewards[2]) << "a garage part was bought\n" << p.out;
  EXPECT_NE(p.out.find("autopilot: garage: buying"), std::string::npos) << p.out;
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(store->getInt("Level" + std::to_string(n)), 1) << n;
  EXPECT_EQ(store->getInt("SelectedLevel"), 3);
  EXPECT_NE(p.out.find("autopilot: 3 of 3 levels completed"), std::string::npos) << p.out;
}

TEST_F(AutopilotCity, TheSameRunTwiceEndsInTheSameState) {
  const Played a = play(0, 0);
  fresh();
  const Played b = play(0, 0);
  ASSERT_TRUE(a.done && b.done) << a.out << b.out;
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
}  // namespace cb
