// The autopilot in-process on the shipped city: the real HUD, cockpit, bus,
// physics and bus stops, levels chained through the result panel's NEXT
// button.
#include <gtest/gtest.h>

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

// Rewards of the levels, read from the scene; the level stop objects that
// carry no stop component (none may).
std::vector<int> g_rewards;
std::vector<std::string> g_stopsWithout;

/// The shipped assets, once their career scene has been read.
fs::path shippedAssets() {
  static const fs::path dir = [] {
    std::ifstream in(sourceAssets() / "scenes" / "Environment.json");
    const json scene = json::parse(in);
    std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& parent) {
      const std::string name = o.value("name", "");
      bool hasStop = o.contains("prefab");  // a stop prefab brings its own
      for (const auto& c : o.value("components", json::array()))
        if (c.value("type", "") == "BusStop") hasStop = true;
      // The level controller is a prefab; the scene sets its levels.
      for (const auto& c : o.value("set", json::array()))
        if (c.value("component", "") == "GameController" && c["fields"].contains("levels") && g_rewards.empty())
          for (const auto& lv : c["fields"]["levels"]) g_rewards.push_back(lv.value("reward_", 0));
      if ((name == "PickUp" || name == "DropOff") && parent.rfind("Level_", 0) == 0 && !hasStop)
        g_stopsWithout.push_back(parent + "/" + name);
      for (const auto& ch : o.value("children", json::array())) walk(ch, name);
    };
    for (const auto& o : scene["objects"]) walk(o, "");
    return sourceAssets();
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
  void SetUp() override {
    // The shipped city must hold what these runs play: a missing piece fails.
    shippedAssets();
    ASSERT_EQ(g_rewards.size(), 15u) << "the career scene's level list";
    ASSERT_TRUE(g_stopsWithout.empty()) << g_stopsWithout.front() << " carries no BusStop";
    fresh();
  }
  /// A fresh store and session, as a new program start has.
  void fresh() {
    registerAllTypes();
    resetAllState();
    store = std::make_unique<MemoryStore>();
    Prefs::install(store.get());
    Random::seed(5);
  }
  void TearDown() override {
    resetAllState();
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
      Engine engine(EngineConfig{shippedAssets()});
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
