// The local analytics SDK: the asynchronous dependency check and the events
// file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics_sdk/Analytics.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

using namespace cb::analytics;
namespace fs = std::filesystem;

// Checks the local analytics SDK through the static Analytics calls: a dependency check that
// answers through a callback, and events read back as one JSON object per line. A case first
// points Analytics at a file with configure(), then starts a check or opens the app with
// DefaultApp(), without which logging throws. The fixture gives a test its own directory, parses
// the file in lines(), and shuts Analytics down before deleting it all.
AnalyticsSettings writingTo(const fs::path& f) {
  AnalyticsSettings s;
  s.eventsFile = f;
  return s;
}

class AnalyticsTest : public EngineTest {
 protected:
  AnalyticsTest() {
    // The process id and test name keep test processes running side by side out of each other's
    // files.
    dir = fs::temp_directory_path() /
          ("citybus-analytics-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "analytics.jsonl";
  }
  ~AnalyticsTest() override {
    Analytics::shutdown();
    fs::remove_all(dir);
  }
  std::vector<nlohmann::json> lines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string l;
    // A missing file gives an empty list, since the first getline fails; the guard bounds the loop
    // at 10000 lines.
    for (int guard = 0; guard < 10000 && std::getline(in, l); ++guard)
      out.push_back(nlohmann::json::parse(l));  // throws on a malformed line
    return out;
  }
  fs::path dir, file;
};

TEST_F(AnalyticsTest, HeldCheckReportsItsStatusOnAWorkerThread) {
  for (auto status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    SCOPED_TRACE(statusName(status));
    Analytics::configure({file, status, "", /*holdChecks=*/true});
    // Atomic because the callback writes from another thread; -1 stands for "not called yet".
    std::atomic<int> got{-1};
    std::atomic<bool> onOtherThread{false};
    const auto mainId = std::this_thread::get_id();
    Analytics::CheckDependenciesAsync([&](DependencyStatus s) {
      onOtherThread = std::this_thread::get_id() != mainId;
      got = static_cast<int>(s);
    });
    // This wait has to time out, so it costs its full 20 ms per pass; the 5 s below is only an
    // upper bound.
    EXPECT_FALSE(Analytics::waitForChecks(std::chrono::milliseconds(20)));
    EXPECT_EQ(got.load(), -1) << "held until released";
    Analytics::releaseChecks();
    ASSERT_TRUE(Analytics::waitForChecks(std::chrono::seconds(5)));
    EXPECT_EQ(got.load(), static_cast<int>(status));
    EXPECT_TRUE(onOtherThread.load());
  }
}

TEST_F(AnalyticsTest, StartingTheCheckCanThrow) {
  Analytics::configure({file, DependencyStatus::Available, "play services missing", false});
  EXPECT_THROW(Analytics::CheckDependenciesAsync([](DependencyStatus) {}), AnalyticsError);
}

TEST_F(AnalyticsTest, EventsAreJsonLinesWithTimeNameAndParameters) {
  Analytics::configure(writingTo(file));
  advance(1.0);
  Analytics::DefaultApp();
  Analytics::LogEvent("GamePlayStart");
  Analytics::LogEvent("level_start", {{"level", 4}});
  // An unescaped newline would split this record in two, and lines() would throw on the halves. 1
  // << 40 does not fit 32 bits, so a narrowed parameter would show.
  Analytics::LogEvent("with \"quotes\"\nand a newline", {{"a", -1}, {"b", 1LL << 40}});
  const auto l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]["name"], "GamePlayStart");
  EXPECT_TRUE(l[0]["params"].is_object() && l[0]["params"].empty());
  EXPECT_NEAR(l[0]["time"].get<double>(), 1.0, 0.05) << "the game's real clock";
  EXPECT_EQ(l[1]["params"]["level"], 4);
  EXPECT_EQ(l[2]["name"], "with \"quotes\"\nand a newline");
  EXPECT_EQ(l[2]["params"]["b"].get<int64_t>(), 1LL << 40);
}

TEST_F(AnalyticsTest, LoggingFailuresThrow) {
  Analytics::configure(writingTo(file));
  EXPECT_THROW(Analytics::LogEvent("early"), AnalyticsError) << "no app before the check";
  Analytics::DefaultApp();
  EXPECT_THROW(Analytics::LogEvent(""), AnalyticsError);
  // Neither configure nor DefaultApp may throw for the missing folder; the failure surfaces at
  // LogEvent.
  Analytics::configure(writingTo(dir / "no-such-folder" / "events.jsonl"));
  Analytics::DefaultApp();
  EXPECT_THROW(Analytics::LogEvent("lost"), AnalyticsError);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace cb::test
