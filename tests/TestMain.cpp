// The main of every test program: each test starts with the game's defaults
// on loopback (see LoopbackConfig.h), and a test that leaves the daily
// reward's page anywhere else fails its program, so no test of the menu asks
// the internet for a date. The environment carries the same page, for a
// configuration read from it (the command line's) and for the game programs
// a test starts. SDL gets its silent sound and windowless video drivers unless
// the caller chose others (a list of variables in ctest's ENVIRONMENT property
// does not survive gtest_discover_tests, which keeps only the first).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Config.h"
#include "tests/support/LoopbackConfig.h"

namespace {

bool g_leftLoopback = false;

class KeepToLoopback : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    cb::GameConfig c = cb::gameConfig();
    c.dailyRewardUrl = cb::test::kClosedLoopbackPage;
    cb::setGameConfig(c);
  }
  void OnTestEnd(const ::testing::TestInfo& t) override {
    const std::string url = cb::gameConfig().dailyRewardUrl;
    if (cb::test::onLoopback(url)) return;
    std::fprintf(stderr, "%s.%s left the daily reward's page at '%s', off loopback\n", t.test_suite_name(), t.name(),
                 url.empty() ? "(the built-in public page)" : url.c_str());
    g_leftLoopback = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("CITYBUS_DAILY_URL", cb::test::kClosedLoopbackPage, 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new KeepToLoopback);
  const int rc = RUN_ALL_TESTS();
  return g_leftLoopback ? 1 : rc;
}
