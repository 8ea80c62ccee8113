// Every flag parsed strictly: one line naming the flag and what it allows.
#include "app/lib/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/lib/DesktopInput.h"
#include "platform/core/Config.h"
#include "tests/support/LoopbackConfig.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// Runs argument lists through the command-line parser in-process and checks what comes back: an
// exit code or none, the two text streams and the typed options. An empty code means the program
// should go on and start; 0 and 2 mean it stops, after help or after a refusal. Pad settings land
// in the global game config instead of the options, so they outlive a parse, and the pad tests set
// a known config before they measure. The pad tests then check how raw stick values are shaped and
// signed.
struct Parsed {
  std::optional<int> code;
  std::string out, err;
  AppOptions opt;
};

// Only builds the path and creates nothing. The process id keeps test programs running side by
// side apart, while calls within one process share the folder, so a config.json left there would
// reach later parses.
fs::path scratch() {
  return fs::temp_directory_path() / ("citybus-cli-" + std::to_string(::getpid()));
}

// Puts the program name and data folder before the test's own arguments. A flag given last
// therefore really has nothing after it, which the MissingValue case relies on.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), {"citybus", "--data-dir", scratch().string()});
  std::vector<const char*> argv;
  // Taken by reference, after the insert: the pointers refer to the strings inside args, which
  // must neither move nor change until the parser returns.
  for (auto& a : args) argv.push_back(a.c_str());
  Parsed p;
  std::ostringstream out, err;
  p.code = parseCommandLine(static_cast<int>(argv.size()), argv.data(), p.opt, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The last field is a piece of the expected message, not all of it.
struct BadFlag {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

class RefusedFlag : public ::testing::TestWithParam<BadFlag> {};

TEST_P(RefusedFlag, ExitsTwoWithOneLineNamingTheFlag) {
  const Parsed p = parse(GetParam().args);
  // An empty code also differs from 2, so a bad value that is accepted fails here.
  ASSERT_EQ(p.code, 2) << p.err;
  EXPECT_NE(p.err.find(GetParam().says), std::string::npos) << p.err;
  // The first line break must be the last character, which rules out both a second line and a
  // missing line end.
  EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << "one line:\n" << p.err;
  EXPECT_LT(p.err.size(), 240u) << p.err;
}

// Too large for a double, which ends near 1.8e308, and longer than the 240 characters a message
// may have, so the message has to cut the value short when quoting it.
const std::string kHuge(400, '9');

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFlag,
    ::testing::Values(
        BadFlag{"LevelsLetters", {"--levels", "x"}, "--levels: expected A-B or N with 0 <= A <= B <= 14, got 'x'"},
        BadFlag{"LevelsTrailing", {"--levels", "2x"}, "--levels: expected A-B"},
        BadFlag{"LevelsEmpty", {"--levels", ""}, "--levels: expected A-B"},
        BadFlag{"LevelsPastTheLast", {"--levels", "20-20"}, "<= 14, got '20-20'"},
        BadFlag{"LevelsBackwards", {"--levels", "2-1"}, "--levels: expected A-B"},
        BadFlag{"LevelsNegative", {"--levels", "-1-2"}, "--levels: expected A-B"},
        BadFlag{"LevelPastTheLast", {"--level", "15"}, "--level: expected a whole number in 0..14"},
        BadFlag{"SecondsNan", {"--seconds", "nan"}, "--seconds: expected a number in 0.01..86400, got 'nan'"},
        BadFlag{"SecondsHuge", {"--seconds", "1e99"}, "--seconds: expected a number in 0.01..86400"},
        BadFlag{"SecondsZero", {"--seconds", "0"}, "--seconds: expected a number"},
        BadFlag{"SecondsHugeDigits", {"--seconds", kHuge}, "--seconds: expected a number in 0.01..86400, got '9999"},
        BadFlag{"SeedOversized", {"--seed", "18446744073709551616"}, "--seed: expected a whole number in 0..18446744073709551615"},
        BadFlag{"SeedNegative", {"--seed", "-1"}, "--seed: expected a whole number"},
        BadFlag{"RedLightsWords", {"--run-red-lights", "some"}, "--run-red-lights: expected a whole number in 0..1000"},
        BadFlag{"AdFillOutOfRange", {"--ad-fill", "2"}, "--ad-fill: expected a number in 0..1, got '2'"},
        BadFlag{"AdLatencyNegative", {"--ad-latency", "-3"}, "--ad-latency: expected a number in 0..60"},
        BadFlag{"PadDeadZone", {"--pad-dead-zone", "0.95"}, "--pad-dead-zone: expected a number in 0..0.9"},
        BadFlag{"WindowWidth", {"--window-width", "10"}, "--window-width: expected a whole number in 320..7680"},
        BadFlag{"ScreenshotHeadless", {"--headless", "--screenshot", "a.png"}, "--screenshot: needs a window"},
        BadFlag{"AssetsMissing", {"--assets", "/nonexistent/citybus"}, "--assets: expected a folder"},
        BadFlag{"SceneEmpty", {"--scene", ""}, "--scene: expected a scene name"},
        BadFlag{"AudioCaptureEmpty", {"--audio-capture", ""}, "--audio-capture: expected a WAV file name"},
        BadFlag{"AudioCaptureNoFolder", {"--audio-capture", "/nonexistent/citybus/a.wav"}, "--audio-capture: no folder"},
        BadFlag{"TapNoTime", {"--tap", "Canvas/HomePanel/Play"}, "--tap: expected PATH@SECONDS"},
        BadFlag{"TapNoPath", {"--tap", "@2"}, "--tap: expected PATH@SECONDS"},
        BadFlag{"TapHeadless", {"--headless", "--tap", "Canvas/HomePanel/Play@1"}, "--tap: needs a window"},
        BadFlag{"TutorialWithEvent", {"--tutorial", "--event"}, "--tutorial: give it without --event"},
        BadFlag{"TutorialWithLevel", {"--tutorial", "--level", "3"}, "--tutorial: give it without"},
        BadFlag{"UnknownFlag", {"--bogus"}, "--bogus"},
        BadFlag{"MissingValue", {"--seconds"}, "--seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, GoodFlagsArriveTyped) {
  // The seed is 2^64 - 1, the largest 64-bit value; a detour through double would round it up to
  // 2^64. A single level number sets both ends of the range.
  const Parsed p = parse({"--autopilot", "--levels", "3", "--seconds", "2.5", "--seed", "18446744073709551615",
                          "--ad-fill", "0.25", "--ads-off", "--pad-sensitivity", "2"});
  ASSERT_FALSE(p.code) << p.err;
  EXPECT_EQ(p.opt.levelFirst, 3);
  EXPECT_EQ(p.opt.levelLast, 3);
  EXPECT_DOUBLE_EQ(*p.opt.seconds, 2.5);
  EXPECT_EQ(p.opt.seed, 18446744073709551615ull);
  EXPECT_FLOAT_EQ(p.opt.ads.fillRate, 0.25f);
  EXPECT_TRUE(p.opt.ads.adsOff);
  EXPECT_FLOAT_EQ(gameConfig().padSensitivity, 2.f);
}

TEST(CommandLine, TapsArriveInTimeOrder) {
  // Given latest first, so keeping the order of the arguments would fail: 0.75 has to come out
  // before 2.5.
  const Parsed p = parse({"--tap", "Canvas/B@2.5", "--tap", "Canvas/A@0.75"});
  ASSERT_FALSE(p.code) << p.err;
  ASSERT_EQ(p.opt.taps.size(), 2u);
  EXPECT_EQ(p.opt.taps[0], (std::pair<std::string, double>{"Canvas/A", 0.75}));
  EXPECT_EQ(p.opt.taps[1], (std::pair<std::string, double>{"Canvas/B", 2.5}));
}

TEST(CommandLine, AScreenshotWithoutSecondsStopsAfterOneSecond) {
  const Parsed p = parse({"--screenshot", "a.png"});
  ASSERT_FALSE(p.code) << p.err;
  EXPECT_DOUBLE_EQ(*p.opt.seconds, 1.0);
}

// Precedence: config.json < environment < command line; a bad file refuses the start.
TEST(CommandLine, FlagsBeatTheEnvironmentWhichBeatsConfigJson) {
  // The folder has to exist first, since opening a file for writing does not create its parents.
  fs::create_directories(scratch());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // parser reads it. Each key is settled by a different layer: fill stays 0.5 from the file,
  // latency goes from 4 to 2 by the environment, and the dead zone from 0.3 past 0.2 to 0.1 by the
  // flag.
  std::ofstream(scratch() / "config.json") << R"({"ads.fill": 0.5, "ads.latency": 4, "pad.deadZone": 0.3})";
  ::setenv("CITYBUS_AD_LATENCY", "2", 1);
  ::setenv("CITYBUS_PAD_DEAD_ZONE", "0.2", 1);
  // The variables are unset straight after this call and before the first check, because a failing
  // ASSERT leaves the test at once and would pass them on to later tests.
  const Parsed p = parse({"--pad-dead-zone", "0.1"});
  ::unsetenv("CITYBUS_AD_LATENCY");
  ::unsetenv("CITYBUS_PAD_DEAD_ZONE");
  ASSERT_FALSE(p.code) << p.err;
  EXPECT_FLOAT_EQ(p.opt.ads.fillRate, 0.5f);
  EXPECT_FLOAT_EQ(p.opt.ads.latency, 2.f);
  EXPECT_FLOAT_EQ(gameConfig().padDeadZone, 0.1f);
  EXPECT_EQ(configFilePath(), scratch() / "config.json");

  // Opening the file again empties it, so the wrongly typed value is now its whole content.
  std::ofstream(scratch() / "config.json") << R"({"ads.fill": "half"})";
  const Parsed bad = parse({});
  // Removed before the checks, so later parses in this process do not meet the bad file.
  fs::remove_all(scratch());
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("config.json: ads.fill: expected a number"), std::string::npos) << bad.err;
}

TEST(CommandLine, HelpGroupsPlayerOptionsApartFromAdsAndSaysWhatAPlainLaunchDoes) {
  const Parsed p = parse({"--help"});
  // Help yields 0, not an empty code: the program is to stop, but successfully.
  EXPECT_EQ(p.code, 0);
  const size_t play = p.out.find("Playing:"), ads = p.out.find("Ads and analytics");
  ASSERT_NE(play, std::string::npos) << p.out;
  ASSERT_NE(ads, std::string::npos) << p.out;
  // The space after --level keeps the search from matching --levels.
  const size_t level = p.out.find("--level "), adFill = p.out.find("--ad-fill"), off = p.out.find("--analytics-off");
  EXPECT_TRUE(play < level && level < ads) << p.out;
  EXPECT_TRUE(ads < adFill && ads < off) << p.out;
  EXPECT_NE(p.out.find("A plain launch (no flags)"), std::string::npos) << p.out;
}

struct PadCase {
  float raw, deadZone, sensitivity, want;
};

class PadShaping : public ::testing::TestWithParam<PadCase> {};

// The expected values stretch what lies beyond the dead zone back to the full range: 0.575 with a
// zone of 0.15 gives (0.575 - 0.15) / 0.85 = 0.5. Sensitivity multiplies after that, and 0.5 times
// 4 is held at 1. A value exactly on the zone's edge gives 0, and so does NaN.
TEST_P(PadShaping, DeadZoneThenSensitivityClamped) {
  GameConfig c = loopbackConfig();
  c.padDeadZone = GetParam().deadZone;
  c.padSensitivity = GetParam().sensitivity;
  setGameConfig(c);
  EXPECT_NEAR(shapePadAxis(GetParam().raw), GetParam().want, 1e-5f);
  // Puts the shared config back. The check above is an EXPECT, which does not leave the test, so
  // this line is reached even when it fails.
  setGameConfig(loopbackConfig());
}

INSTANTIATE_TEST_SUITE_P(Cases, PadShaping,
                         ::testing::Values(PadCase{0.1f, 0.15f, 1, 0}, PadCase{-0.15f, 0.15f, 1, 0},
                                           PadCase{1, 0.15f, 1, 1}, PadCase{-1, 0.15f, 1, -1},
                                           PadCase{0.575f, 0.15f, 1, 0.5f}, PadCase{0.5f, 0, 4, 1},
                                           PadCase{-0.2f, 0, 2, -0.4f}, PadCase{NAN, 0.1f, 1, 0}));

TEST(PadAxes, PushingAStickForwardReadsPositiveAndRightReadsPositive) {
  // Earlier parses may have left their own dead zone or sensitivity in the global config.
  setGameConfig(loopbackConfig());
  // SDL reports a stick pushed forward as negative, so the vertical axis has to change sign on the
  // way, while the horizontal axis and the triggers keep theirs.
  EXPECT_GT(padAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTY, -32768), 0.99f) << "stick forward: throttle";
  EXPECT_LT(padAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTY, 32767), -0.99f) << "stick back: brake";
  EXPECT_GT(padAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTX, 32767), 0.99f) << "stick right: steer right";
  EXPECT_GT(padAxisFromSdl(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), 0.99f) << "triggers unchanged";
}

}  // namespace
}  // namespace cb::test
