// The whole game end to end: the real program, with no display, lets its
// autopilot play career levels of the shipped career scene through the real
// inputs; the tests read what it printed and the saved-settings file it left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

struct LevelLine {
  std::string kind;  ///< "" for a level by index, else "event" or "tutorial"
  int level = -1;
  bool completed = false;
  double seconds = 0;
  int penalties = -1, reward = 0, coins = 0;
};

struct PlayRun {
  int code = -1;
  std::string out;
  std::vector<LevelLine> levels;
  std::string state;  ///< the final state hash line
};

PlayRun play(const std::string& args, const fs::path& dataDir) {
  PlayRun r;
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                          std::string(CITYBUS_BIN) + " " + args + " --data-dir " + dataDir.string() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A level by its index; the event route and the tutorial by name.
  static const std::regex level(
      R"(^(?:level\s+(\d+)|(event|tutorial))\s+(completed|failed)\s+([\d.]+) s\s+penalties (\d+)\s+reward\s+(-?\d+)\s+coins\s+(-?\d+))");
  static const std::regex state(R"(^state [0-9a-f]{16} after \d+ frames$)");
  size_t start = 0;
  while (start < r.out.size()) {
    const size_t end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::smatch m;
    if (std::regex_search(line, m, level))
      r.levels.push_back({m[2].str(), m[1].matched ? std::stoi(m[1]) : -1, m[3] == "completed", std::stod(m[4]),
                          std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])});
    if (std::regex_match(line, state)) r.state = line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return r;
}

/// The career scene as shipped: each level's reward and signal rule, and
/// whether the scene has the route pieces the autopilot needs.
struct Career {
  std::vector<int> reward;
  std::vector<bool> signals;
  bool hasStops = false;
  bool hasLights = false;
};

const Career& career() {
  static const Career c = [] {
    Career c;
    const char* env = std::getenv("CITYBUS_ASSETS");
    std::ifstream in(fs::path(env ? env : "assets") / "scenes" / "Environment.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops and lights come as components or as prefab instances.
    c.hasStops = text.find("\"BusStop\"") != std::string::npos;
    c.hasLights = text.find("\"TrafficLight\"") != std::string::npos || text.find("route/traffic_light") != std::string::npos;
    const nlohmann::json scene = nlohmann::json::parse(text, nullptr, false);
    if (scene.is_discarded()) return c;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
      // The level controller is a prefab; the scene sets its levels.
      for (const auto& comp : o.value("set", nlohmann::json::array())) {
        const std::string type = comp.value("component", "");
        if (type == "GameController" && c.reward.empty())
          for (const auto& lv : comp["fields"].value("levels", nlohmann::json::array())) {
            c.reward.push_back(lv.value("reward_", 0));
            c.signals.push_back(lv.value("isSignal", false));
          }
      }
      for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
    };
    for (const auto& o : scene.value("objects", nlohmann::json::array())) walk(o);
    return c;
  }();
  return c;
}

class AutopilotPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped city must hold what these runs play: a missing piece fails.
    ASSERT_EQ(career().reward.size(), 15u) << "the career scene's level list";
    ASSERT_TRUE(career().hasStops) << "the career scene's stops carry no BusStop";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("citybus_e2e_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Opens the settings file the run left (after the program has ended).
  std::unique_ptr<cb::SqliteStore> saved(const fs::path& d) { return cb::SqliteStore::open(d / "settings.db"); }

  /// Every requested level completed without a penalty and was paid its
  /// reward; what the autopilot spent in the garage between levels is taken
  /// off. Returns the coins spent.
  int expectCleanCareer(const PlayRun& r, int first, int last) {
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.levels.size(), size_t(last - first + 1)) << r.out;
    if (r.levels.size() != size_t(last - first + 1)) return 0;
    const std::vector<int> spent = spentBeforeLevels(r.out);
    int balance = 0, total = 0;
    for (int i = first; i <= last; ++i) {
      const LevelLine& l = r.levels[i - first];
      SCOPED_TRACE("level " + std::to_string(i));
      EXPECT_EQ(l.level, i);
      EXPECT_TRUE(l.completed);
      EXPECT_EQ(l.penalties, 0);
      EXPECT_EQ(l.reward, career().reward[i]);
      const int bought = size_t(i - first) < spent.size() ? spent[size_t(i - first)] : 0;
      balance += career().reward[i] - bought;
      total += bought;
      EXPECT_EQ(l.coins, balance);
      EXPECT_GT(l.seconds, 20.0);  // the boarding and alighting sequences alone take longer
    }
    return total;
  }

  /// Coins the autopilot's garage purchases cost before each level line.
  static std::vector<int> spentBeforeLevels(const std::string& out) {
    std::vector<int> spent;
    int pending = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find(" for ");
      if (line.rfind("autopilot: garage: buying", 0) == 0 && at != std::string::npos)
        pending += std::stoi(line.substr(at + 5));
      if (line.rfind("level ", 0) == 0) {
        spent.push_back(pending);
        pending = 0;
      }
    }
    return spent;
  }

  fs::path dir;
};

// The README's run command on a machine without a display: it says so and
// the autopilot plays the first three career levels; the level controller
// pays each reward into "Coins" and unlocks and selects the next level.
TEST_F(AutopilotPlay, PlainLaunchWithoutADisplayPlaysTheFirstThreeLevels) {
  const PlayRun r = play("", dir);
  EXPECT_EQ(r.out.rfind("no display found", 0), 0u) << r.out;
  const int spent = expectCleanCareer(r, 0, 2);
  EXPECT_GT(spent, 0) << "the autopilot buys a garage part with its first reward\n" << r.out;
  EXPECT_NE(r.out.find("autopilot: 3 of 3 levels completed"), std::string::npos) << r.out;
  auto store = saved(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("Coins"), career().reward[0] + career().reward[1] + career().reward[2] - spent);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(store->getInt("Level" + std::to_string(n)), 1) << "Level" << n;
  EXPECT_FALSE(store->hasKey("Level4"));
  EXPECT_EQ(store->getInt("SelectedLevel"), 3);

  // Analytics: the menu's steps, each level's start and completion, the
  // game's own event names beside the standard ones, in play order. The first
  // menu steps come before the readiness check and are dropped.
  std::ifstream events(dir / "analytics.jsonl");
  ASSERT_TRUE(events) << "no analytics file";
  std::vector<std::string> seen;
  for (std::string line; std::getline(events, line);) {
    const auto e = nlohmann::json::parse(line);
    std::string name = e.at("name").get<std::string>();
    if (e.at("params").contains("level")) name += "(" + std::to_string(e["params"]["level"].get<int>()) + ")";
    seen.push_back(name);
  }
  // (How many of the first visit's events come after the readiness check
  // depends on the analytics worker thread: on a loaded machine it can be
  // ready only once the first level runs. So the first level's events kept
  // must be the list's tail, in order, up to its completion, and any left
  // out must be missing, not out of order.)
  const std::vector<std::string> firstLevel = {"GamePlayStart", "LevelStart_0", "level_start(0)", "LevelComp_1",
                                               "level_end(0)"};
  auto from = std::search(seen.begin(), seen.end(), firstLevel.end() - 2, firstLevel.end());
  ASSERT_NE(from, seen.end()) << "the first level's completion events";
  size_t kept = 2;
  while (kept < firstLevel.size() && from != seen.begin() &&
         *std::prev(from) == firstLevel[firstLevel.size() - kept - 1]) {
    --from;
    ++kept;
  }
  for (size_t i = 0; i + kept < firstLevel.size(); ++i)
    EXPECT_EQ(std::find(seen.begin(), from, firstLevel[i]), from) << firstLevel[i] << " out of play order";
  const std::vector<std::string> backInTheMenu = {"PlayMenu", "BusCustomization", "BusSelection", "CareerMode",
                                                  "TouchMode", "GamePlayStart", "LevelStart_1"};
  EXPECT_NE(std::search(seen.begin(), seen.end(), backInTheMenu.begin(), backInTheMenu.end()), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "LevelComp_3"), seen.end());
}

// Without any ad fill the ad breaks are shorter, but the same levels are
// played and paid the same.
TEST_F(AutopilotPlay, WithoutAdFillTheSameLevelsComplete) {
  const PlayRun r = play("--autopilot --levels 0-2 --ad-fill 0 --seed 3", dir);
  expectCleanCareer(r, 0, 2);
  auto store = saved(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("SelectedLevel"), 3);
}

// The golden determinism check: the same seed ends in the same state (bus
// pose bits, coins, every saved key, frame count).
TEST_F(AutopilotPlay, SameSeedEndsInTheSameState) {
  const fs::path a = dir / "a", b = dir / "b";
  auto first = std::async(std::launch::async, [&] { return play("--autopilot --levels 1-1 --seed 11", a); });
  const PlayRun second = play("--autopilot --levels 1-1 --seed 11", b);
  const PlayRun one = first.get();
  ASSERT_EQ(one.code, 0) << one.out;
  ASSERT_EQ(second.code, 0) << second.out;
  ASSERT_FALSE(one.state.empty()) << one.out;
  EXPECT_EQ(one.state, second.state);
  EXPECT_EQ(one.out, second.out);
}

// The golden run: this state line pins down everything level 0 plays (the
// city, the bus, the physics, the autopilot's driving and the level flow).
// Rule: when a change is meant to alter that play, run
//   build/app/citybus --headless --autopilot --levels 0-0 --seed 1 --data-dir $(mktemp -d)
// and paste its last line here, saying in the commit why the state moved.
constexpr const char* kGoldenLevelZero = "state 5e743ef1a14fc1bd after 6116 frames";

TEST_F(AutopilotPlay, LevelZeroWithSeedOneEndsInTheGoldenState) {
  const PlayRun r = play("--headless --autopilot --levels 0-0 --seed 1", dir);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.state, kGoldenLevelZero)
      << "level 0 now plays differently. If that is intended, run\n"
         "  build/app/citybus --headless --autopilot --levels 0-0 --seed 1 --data-dir $(mktemp -d)\n"
         "and put its last line into kGoldenLevelZero in " __FILE__ "\n" << r.out;
}

// Told to cross a red light at the first level with signal rules, the
// autopilot is charged 10 coins once and still completes the level.
TEST_F(AutopilotPlay, RunningARedLightCostsTenCoins) {
  ASSERT_TRUE(career().hasLights) << "the career scene has no traffic lights";
  int level = -1;
  for (size_t i = 0; i < career().signals.size() && level < 0; ++i)
    if (career().signals[i]) level = static_cast<int>(i);
  ASSERT_GE(level, 0) << "no career level has signal rules";
  const std::string lv = std::to_string(level);
  const PlayRun r = play("--autopilot --levels " + lv + "-" + lv + " --run-red-lights 1 --seed 2", dir);
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_EQ(r.levels.size(), 1u) << r.out;
  EXPECT_TRUE(r.levels[0].completed);
  EXPECT_EQ(r.levels[0].penalties, 1) << r.out;
  EXPECT_EQ(r.levels[0].reward, career().reward[level] - 10) << r.out;
  auto store = saved(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("Coins"), career().reward[level] - 10);
}

// A parking course the list still shows locked (a fresh save) is started
// directly once the menu has come up, and it is that course that is played.
TEST_F(AutopilotPlay, ALockedParkingCourseIsStartedDirectlyAndCompleted) {
  const PlayRun r = play("--autopilot --parking 4 --seed 1", dir);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("level 4 cannot be chosen in the level list (locked); starting it directly"), std::string::npos)
      << r.out;
  ASSERT_EQ(r.levels.size(), 1u) << r.out;
  EXPECT_EQ(r.levels[0].level, 4);
  EXPECT_TRUE(r.levels[0].completed) << r.out;
  EXPECT_EQ(r.levels[0].penalties, 0) << r.out;
  auto store = saved(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("PLevel5"), 1);
  EXPECT_EQ(store->getInt("SelectedPLevel"), 5);
}

// The event route from the menu's EVENT ROUTE card: eight stops, 500 coins
// less 10 for each red light crossed on the way.
class AutopilotEvent : public AutopilotPlay, public ::testing::WithParamInterface<int> {};

TEST_P(AutopilotEvent, TheEightStopRoutePaysFiveHundredLessPenalties) {
  const int red = GetParam();
  const PlayRun r = play("--autopilot --event --run-red-lights " + std::to_string(red), dir);
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_EQ(r.levels.size(), 1u) << r.out;
  EXPECT_EQ(r.levels[0].kind, "event") << "the result line names the event route: " << r.out;
  EXPECT_TRUE(r.levels[0].completed);
  EXPECT_EQ(r.out.find("starting the event route directly"), std::string::npos) << "chosen in the menu: " << r.out;
  EXPECT_EQ(r.levels[0].penalties, red) << r.out;
  EXPECT_EQ(r.levels[0].reward, 500 - 10 * red) << r.out;
  auto store = saved(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("Coins"), 500 - 10 * red);
}

INSTANTIATE_TEST_SUITE_P(RedLights, AutopilotEvent, ::testing::Values(0, 1));

// The tutorial from the menu: a fresh data folder offers it over the home
// screen and the autopilot takes the offer; the next launch asks no more and
// the mode list's TUTORIAL card plays it again. Each run ends in the bay
// with "tutorial" saved and no coins paid.
TEST_F(AutopilotPlay, TheTutorialIsOfferedOnceAndReplaysFromTheMenu) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first launch" : "second launch");
    const PlayRun r = play("--autopilot --tutorial", dir);
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.levels.size(), 1u) << r.out;
    EXPECT_EQ(r.levels[0].kind, "tutorial") << r.out;
    EXPECT_TRUE(r.levels[0].completed) << r.out;
    EXPECT_EQ(r.levels[0].reward, 0) << r.out;
    const bool offered = r.out.find("the menu offers the tutorial") != std::string::npos;
    EXPECT_EQ(offered, run == 0) << r.out;
    EXPECT_EQ(r.out.find("starting the tutorial directly"), std::string::npos) << "chosen in the menu: " << r.out;
    auto store = saved(dir);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("tutorial"), 1);
  }
}

// A player who declines the offer is not asked again, though the tutorial
// was never played: the answer lives in config.json, not in the saved keys.
TEST_F(AutopilotPlay, ADeclinedTutorialOfferIsNotShownAgain) {
  std::ofstream(dir / "config.json") << R"({"tutorial.offered": false})";
  const PlayRun first = play("--autopilot --event --seconds 20", dir);
  std::ifstream in(dir / "config.json");
  const nlohmann::json cfg = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(cfg.is_object()) << first.out;
  EXPECT_EQ(cfg.value("tutorial.offered", false), true) << "the walk declined the offer: " << first.out;
  const PlayRun second = play("--autopilot --tutorial", dir);
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(second.out.find("the menu offers the tutorial"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("starting the tutorial directly"), std::string::npos) << "the card plays it: " << second.out;
  ASSERT_EQ(second.levels.size(), 1u) << second.out;
  EXPECT_TRUE(second.levels[0].completed) << second.out;
}

// Bad level ranges are refused before anything runs.
TEST(AutopilotFlags, ABackwardsLevelRangeIsRefused) {
  const PlayRun r = play("--autopilot --levels 2-1", fs::temp_directory_path() / "citybus_e2e_flags");
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.levels.empty());
}

}  // namespace
