// The headless program: scene-change lines, determinism, a damaged save file.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/lib/AutopilotRun.h"
#include "app/lib/HeadlessRunner.h"
#include "app/lib/Services.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/Prefs.h"
#include "session/Scenes.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

class Headless : public ::testing::Test {
 protected:
  Headless() {
    dir = fs::temp_directory_path() /
          ("citybus-headless-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    opt.headless = true;
    opt.seconds = 3.0;
    opt.dataDir = dir;
  }
  ~Headless() override { fs::remove_all(dir); }
  std::string run() {
    std::ostringstream out;
    code = runHeadless(opt, out);
    return out.str();
  }
  fs::path dir;
  AppOptions opt;
  int code = -1;
};

TEST_F(Headless, SplashSwitchesToMenuAtOneAndAHalfSeconds) {
  const std::string out = run();
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("[0.00s] scene splash\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[1.50s] scene menu\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[3.00s] stopped"), std::string::npos) << out;
}

TEST_F(Headless, SameFlagsGiveTheSameOutput) {
  const std::string a = run();
  const std::string b = run();
  EXPECT_EQ(a, b);
}

TEST_F(Headless, GarbageSettingsFileIsKeptAsideAndTheGameStartsOnDefaults) {
  fs::create_directories(dir);
  const std::string garbage = "this is not a settings file\x01\x02";
  std::ofstream(dir / "settings.db", std::ios::binary) << garbage;
  const std::string out = run();
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("kept them as"), std::string::npos) << out;
  EXPECT_NE(out.find("[1.50s] scene menu"), std::string::npos) << out;
  int kept = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("settings.db.corrupt-", 0) == 0) {
      ++kept;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      EXPECT_EQ(ss.str(), garbage);
    }
  }
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(fs::exists(dir / "settings.db"));
}

// --seconds bounds an autopilot run too; it stops before finishing its levels.
TEST_F(Headless, SecondsStopTheAutopilot) {
  opt.autopilot = true;
  opt.levelFirst = opt.levelLast = 0;
  opt.seconds = 4.0;
  std::ostringstream out;
  const AutopilotRunResult r = runAutopilotHeadless(opt, out);
  EXPECT_EQ(r.exitCode, 1) << out.str();
  EXPECT_NE(out.str().find("autopilot: stopped after 4.00 s (--seconds)"), std::string::npos) << out.str();
  EXPECT_LE(r.frames, 241);
}

// The splash's switch to a broken menu ends the run with a one-line reason and a failing exit code.
TEST_F(Headless, ABrokenMenuReachedThroughTheSplashEndsTheRun) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "scenes");
  fs::create_directories(assets / "prefabs" / "ads");
  const char* env = std::getenv("CITYBUS_ASSETS");  // set by ctest
  ASSERT_NE(env, nullptr) << "CITYBUS_ASSETS names the shipped assets folder";
  const fs::path shipped(env);
  for (const char* f : {"scenes/splash.json", "scenes/build.json", "prefabs/ads/ad_controller.json"})
    fs::copy_file(shipped / f, assets / f);
  std::ofstream(assets / "scenes" / "menu.json") << R"({"objects": [{"name": "Title", "position": [1e999, 0, 0]}]})";
  opt.assetsDir = assets;
  opt.seconds = 30.0;
  const std::string out = run();
  EXPECT_EQ(code, 3) << out;
  EXPECT_NE(out.find("[1.50s] scene 'menu' could not be loaded: "), std::string::npos) << out;
  EXPECT_NE(out.find("number overflow"), std::string::npos) << out;
  EXPECT_EQ(out.find("stopped after"), std::string::npos) << "the run went on:\n" << out;
}

// Two copies on one data folder would overwrite each other's coins: the second is refused.
TEST_F(Headless, ASecondCopyOnTheSameDataFolderIsRefused) {
  fs::create_directories(dir);
  std::string why;
  auto first = DataDirLock::acquire(dir, why);
  ASSERT_NE(first, nullptr);
  const std::string out = run();
  EXPECT_EQ(code, kDataDirInUse) << out;
  EXPECT_EQ(out.rfind("citybus: another copy of the game", 0), 0u) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  EXPECT_FALSE(fs::exists(dir / "settings.db")) << "the refused copy touched the save";
}

// The previous run's log survives the next start (a crash's log is what one needs).
TEST_F(Headless, ThePreviousRunsLogIsKept) {
  run();
  ASSERT_TRUE(fs::exists(dir / "citybus.log"));
  { std::ofstream(dir / "citybus.log", std::ios::app) << "marker of the first run\n"; }
  run();
  std::ifstream previous(dir / "citybus.log.1");
  std::stringstream ss;
  ss << previous.rdbuf();
  EXPECT_NE(ss.str().find("marker of the first run"), std::string::npos);
}

TEST_F(Headless, UnknownStartSceneFailsClearly) {
  opt.scene = "Nowhere";
  const std::string out = run();
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("Nowhere"), std::string::npos) << out;
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// A level started straight from the command line has the ad controller the
// splash would have brought: the level's banner request reaches it.
TEST_F(Headless, ALevelStartedDirectlyHasTheAdController) {
  opt.scene = scenes::Career;
  opt.seconds = 4.0;
  selectCareerLevel(0);
  const std::string out = run();
  ASSERT_EQ(code, 0) << out;
  spdlog::default_logger()->flush();
  std::ifstream log(dir / "citybus.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Ads Type::  ..... showRTopBanner"), std::string::npos) << text.str();
}

// A level started straight from the command line reports its start as one
// chosen in the menu does, though no splash gave the analytics check its
// seconds: "LevelStart_4", then the standard level start with level 4.
TEST_F(Headless, ALevelStartedDirectlyReportsItsStart) {
  opt.scene = scenes::Career;
  opt.seconds = 6.0;
  selectCareerLevel(4);
  const std::string out = run();
  ASSERT_EQ(code, 0) << out;
  std::ifstream events(dir / "analytics.jsonl");
  std::vector<std::string> names;
  const std::regex name(R"re("name":\s*"([^"]*)")re"), level(R"re("level":\s*(\d+))re");
  for (std::string line; std::getline(events, line);) {
    std::smatch n, l;
    if (!std::regex_search(line, n, name)) continue;
    names.push_back(n[1].str() + (std::regex_search(line, l, level) ? "(" + l[1].str() + ")" : ""));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LevelStart_4", "level_start(4)"}));
}

}  // namespace
}  // namespace cb::test
