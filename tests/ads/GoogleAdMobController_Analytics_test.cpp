// The controller's analytics reports: the readiness gate, isTesting, the level
// events, and the events file of a run that starts from the splash scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/GoogleAdMobController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "tests/ads/AdsControllerFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;
using analytics::Analytics;
using analytics::AnalyticsSettings;
using analytics::DependencyStatus;

struct Line {
  std::string name;
  nlohmann::json params;
  double time;
  // Time is left out, so expected lists can carry 0 for it; the splash test checks the time of its
  // first line separately.
  bool operator==(const Line& o) const { return name == o.name && params == o.params; }
};
// gtest finds this by argument-dependent lookup, so a failed comparison prints the name and
// parameters instead of raw bytes.
void PrintTo(const Line& l, std::ostream* os) { *os << l.name << l.params.dump(); }

class ControllerAnalytics : public AdsControllerTest {
 protected:
  ControllerAnalytics() {
    // The process id keeps test programs running in parallel apart, and the fixture's address
    // separates fixtures within one process. Both can recur in a later run, hence the removal
    // before the folder is made.
    dir = fs::temp_directory_path() /
          ("citybus-ads-analytics-" + std::to_string(::getpid()) + "-" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "analytics.jsonl";
  }
  ~ControllerAnalytics() override {
    // Analytics stops before its folder is deleted. The base destructor runs after this one and
    // would shut it down too late.
    Analytics::shutdown();
    fs::remove_all(dir);
  }
  // With `hold` set, the readiness check stays unfinished until releaseChecks, which lets a test
  // report events while it is running.
  void configureAnalytics(DependencyStatus status, bool hold, std::string startError = "") {
    AnalyticsSettings s;
    s.eventsFile = file;
    s.status = status;
    s.holdChecks = hold;
    s.startError = std::move(startError);
    Analytics::configure(s);
  }
  /// Runs the launch sequence past its 2 s wait and lets the check finish.
  GoogleAdMobController* startReady(const std::string& extra = "") {
    GoogleAdMobController* c = start(true, extra);
    advance(2.1);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // method has to return the controller.
    EXPECT_TRUE(Analytics::waitForChecks(std::chrono::seconds(5)));
    return c;
  }
  std::vector<Line> lines() {
    std::vector<Line> out;
    // A file that was never created gives a failed stream and so an empty list, which compares as
    // "no events".
    std::ifstream in(file);
    std::string l;
    for (int guard = 0; guard < 10000 && std::getline(in, l); ++guard) {
      // A broken line or a missing key throws here, and gtest reports the exception as a failure
      // of the test.
      auto j = nlohmann::json::parse(l);  // every line is one JSON object
      out.push_back({j.at("name"), j.at("params"), j.at("time")});
    }
    return out;
  }
  fs::path dir, file;
};

// Reports at three moments: before the check starts, while it is held, and after it is released.
// The file holding just the last event shows that the earlier ones were not kept for later
// delivery.
TEST_P(ControllerAnalytics, ReportsBeforeReadinessAreDroppedNotQueued) {
  configureAnalytics(DependencyStatus::Available, /*hold=*/true);
  GoogleAdMobController* c = start();
  c->CustomEvent("BusSelection");  // the first menu panel, long before the check
  advance(2.1);                    // the check has started and is still running
  c->CustomEvent("PlayMenu");
  c->LevelStart(0);
  EXPECT_FALSE(GoogleAdMobController::isFirebase);
  Analytics::releaseChecks();
  ASSERT_TRUE(Analytics::waitForChecks(std::chrono::seconds(5)));
  EXPECT_TRUE(GoogleAdMobController::isFirebase);
  c->CustomEvent("BusCustomization");
  EXPECT_EQ(lines(), (std::vector<Line>{{"BusCustomization", nlohmann::json::object(), 0}}));
}

TEST_P(ControllerAnalytics, IsTestingSilencesEveryReport) {
  configureAnalytics(DependencyStatus::Available, false);
  GoogleAdMobController* c = startReady(R"(, "isTesting": true)");
  // Readiness is confirmed first, so the silence below comes from isTesting and not from the
  // readiness gate.
  EXPECT_TRUE(GoogleAdMobController::isFirebase);
  c->CustomEvent("GamePlayStart");
  c->LevelEvent("LevelStart_", 1);
  c->LevelStart(1);
  c->LevelEnd(1);
  c->LevelUp(2);
  EXPECT_EQ(Analytics::eventsLogged(), 0);
  // A missing file and an empty one both pass. The existence test has to come first, since
  // file_size throws for a missing file.
  EXPECT_FALSE(fs::exists(file) && fs::file_size(file) > 0);
}

struct LevelCase {
  const char* name;
  std::vector<Line> expected;
};

// Pins which number goes where for index 4: completion is named LevelComp_5 but its level_end
// carries 4, while failure uses 5 in both the name and level_up. LevelEvent leaves the name as
// given and puts the number in level_no.
TEST_P(ControllerAnalytics, LevelFourStartCompleteAndFail) {
  configureAnalytics(DependencyStatus::Available, false);
  GoogleAdMobController* c = startReady();
  // As the level controller reports level index 4: the start with the index,
  // completion and failure 0.4 s after levelNo moved on to 5.
  const int levelNo = 4;
  c->CustomEvent("LevelStart_" + std::to_string(levelNo));
  c->LevelStart(levelNo);
  c->CustomEvent("LevelComp_" + std::to_string(levelNo + 1));
  c->LevelEnd(levelNo);
  c->CustomEvent("LevelFailed_" + std::to_string(levelNo + 1));
  c->LevelUp(levelNo + 1);
  c->LevelEvent("LevelEvent_", 4);
  const auto obj = nlohmann::json::object();
  EXPECT_EQ(lines(), (std::vector<Line>{
                         {"LevelStart_4", obj, 0},
                         {"level_start", {{"level", 4}}, 0},
                         {"LevelComp_5", obj, 0},
                         {"level_end", {{"level", 4}}, 0},
                         {"LevelFailed_5", obj, 0},
                         {"level_up", {{"level", 5}}, 0},
                         {"LevelEvent_", {{"level_no", 4}}, 0},
                     }));
}

// Covers two ways to stay unready: a check that reports missing dependencies, and an available
// status with an error at start.
TEST_P(ControllerAnalytics, UnavailableAnalyticsDropsEverythingAndSaysWhy) {
  struct Case {
    DependencyStatus status;
    const char* startError;
    const char* logged;
  };
  for (const Case k : {Case{DependencyStatus::UnavailableMissing, "",
                            "Could not resolve all analytics dependencies: unavailable-missing"},
                       Case{DependencyStatus::Available, "analytics service not reachable",
                            "analytics service not reachable"}}) {
    SCOPED_TRACE(k.logged);
    // Brings a new log capture as well, so a message from the first case cannot satisfy the
    // second.
    resetWorld();
    configureAnalytics(k.status, false, k.startError);
    GoogleAdMobController* c = startReady();
    EXPECT_TRUE(log->contains(k.logged));
    EXPECT_FALSE(GoogleAdMobController::isFirebase);
    c->CustomEvent("GamePlayStart");
    c->LevelStart(0);
    EXPECT_EQ(Analytics::eventsLogged(), 0);
  }
}

TEST_P(ControllerAnalytics, AnUnwritableFileIsLoggedAndTheGameGoesOn) {
  AnalyticsSettings s;
  // The fixture makes only `dir`, so the parent folder of this file does not exist and it cannot
  // be opened.
  s.eventsFile = dir / "missing-folder" / "analytics.jsonl";
  Analytics::configure(s);
  GoogleAdMobController* c = startReady();
  c->CustomEvent("GamePlayStart");  // swallowed without a line
  c->LevelStart(0);
  EXPECT_TRUE(log->contains("cannot write"));
  EXPECT_TRUE(c->IsInterAvailable());
}

// The game's own first scene: the controller comes with the splash, survives
// the switch to the menu and reports nothing before analytics is ready.
TEST_P(ControllerAnalytics, SplashSceneControllerServesTheMenuAndWritesLevelEvents) {
  configureAnalytics(DependencyStatus::Available, false);
  ASSERT_EQ(engine->scenes().loadNow("splash"), "");
  frames(1);
  GoogleAdMobController* c = GoogleAdMobController::_instance.get();
  ASSERT_NE(c, nullptr);
  c->CustomEvent("TouchMode");  // before readiness: dropped
  // Long enough for the splash to give way to the menu, yet short of the 2 s wait. The 0.5 s
  // further down brings the total to 2.2 s, so readiness arrives in the menu, on the controller
  // that came from the splash.
  advance(1.7);
  EXPECT_EQ(engine->scenes().activeName(), "menu");
  ASSERT_EQ(GoogleAdMobController::_instance.get(), c) << "survived the load";
  advance(0.5);
  ASSERT_TRUE(Analytics::waitForChecks(std::chrono::seconds(5)));
  ASSERT_TRUE(GoogleAdMobController::isFirebase);
  c->CustomEvent("LevelStart_0");
  c->LevelStart(0);
  c->CustomEvent("LevelComp_1");
  c->LevelEnd(0);
  const auto l = lines();
  const auto obj = nlohmann::json::object();
  EXPECT_EQ(l, (std::vector<Line>{{"LevelStart_0", obj, 0},
                                  {"level_start", {{"level", 0}}, 0},
                                  {"LevelComp_1", obj, 0},
                                  {"level_end", {{"level", 0}}, 0}}));
  // Stops the test before l[0] is read from an empty list.
  ASSERT_FALSE(l.empty());
  EXPECT_GE(l[0].time, 2.0) << "nothing is written before the readiness check";
  EXPECT_TRUE(c->IsInterAvailable());
}

// Runs each test above once per delivery mode; resetWorld passes the same parameter to quickAds.
INSTANTIATE_TEST_SUITE_P(Delivery, ControllerAnalytics, ::testing::Bool(), deliveryName);

}  // namespace
}  // namespace cb::test
