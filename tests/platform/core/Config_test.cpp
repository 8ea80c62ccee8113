// config.json, the environment and the values refused on the way in.
#include "platform/core/Config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and a default-constructed GameConfig. load() passes on the
// loader's reply, which is empty on success and otherwise holds the reason.
class ConfigFile : public ::testing::Test {
 protected:
  ConfigFile() {
    // The process id keeps parallel test runs apart. In a parameterized test the name contains a
    // slash, as in "WithOneBoundedLineAndKeepsTheDefaults/NotJson", so dir is two levels deep and
    // needs create_directories.
    dir = fs::temp_directory_path() / ("citybus-config-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id could have left a config.json here, which would spoil
    // the missing-file test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ConfigFile() override { fs::remove_all(dir); }
  std::string load(const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before the loader opens the file.
    std::ofstream(dir / "config.json") << text;
    return loadConfigFile(dir / "config.json", c);
  }
  fs::path dir;
  GameConfig c;
};

// name becomes the test's suffix, so it must be unique and made of characters that gtest accepts
// in a test name.
struct BadFile {
  const char* name;
  std::string text;
  const char* says;  ///< part of the one-line reason
};

class ConfigFileRefuses : public ConfigFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ConfigFileRefuses, WithOneBoundedLineAndKeepsTheDefaults) {
  const std::string err = load(GetParam().text);
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
  // rfind from position 0 can match only at the very start, so this checks for a prefix.
  EXPECT_EQ(err.rfind("config.json: ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  EXPECT_LT(err.size(), 300u) << err;
  // In the OutOfRange case a valid ads.fill comes before the bad pad.deadZone, so options stored
  // as they are met could leave 0.5 behind.
  EXPECT_EQ(c, GameConfig{}) << "a refused file changed nothing";
}

// Each case aims at one stage of loading. 1e999 exceeds the largest double, so parsing fails
// before any range check, while Oversized is valid JSON padded with 70000 spaces, so only its size
// can refuse it. LongValueIsCut expects the dots just before the closing quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFileRefuses,
    ::testing::Values(
        BadFile{"NotJson", "{pad.deadZone: 1", "not valid JSON"},
        BadFile{"HugeNumber", R"({"ads.fill": 1e999})", "not valid JSON"},
        BadFile{"NotAnObject", "[1, 2]", "expected an object"},
        BadFile{"UnknownKey", R"({"pad.deadzone": 0.2})", "unknown option 'pad.deadzone'"},
        BadFile{"OutOfRange", R"({"ads.fill": 0.5, "pad.deadZone": 5})", "pad.deadZone: expected a number in 0..0.9, got '5'"},
        BadFile{"WrongType", R"({"window.width": "wide"})", "window.width: expected a number"},
        BadFile{"FractionForAnInt", R"({"window.width": 1000.5})", "expected a whole number in 320..7680"},
        BadFile{"NegativeSeed", R"({"ads.seed": -1})", "ads.seed: expected a whole number"},
        BadFile{"BoolAsText", R"({"ads.off": "yes"})", "ads.off: expected true or false"},
        BadFile{"BadAddress", R"({"remote.address": "300.1.1.1:2002"})", "remote.address: expected an IPv4"},
        BadFile{"AddressWithoutPort", R"({"remote.address": "10.0.0.1"})", "remote.address: expected an IPv4"},
        BadFile{"PortZero", R"({"remote.address": "10.0.0.1:0"})", "remote.address: expected an IPv4"},
        BadFile{"NotHttp", R"({"daily.url": "file:///etc/passwd"})", "daily.url: expected an http://"},
        BadFile{"LongValueIsCut", R"({"daily.url": "ftp://)" + std::string(5000, 'x') + R"("})", "...'"},
        BadFile{"Oversized", "{\"ads.fill\": 0.5" + std::string(70000, ' ') + "}", "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFile, AMissingFileKeepsTheDefaults) {
  EXPECT_EQ(loadConfigFile(dir / "config.json", c), "");
  EXPECT_EQ(c, GameConfig{});
}

TEST_F(ConfigFile, SetValuesArriveTypedAndTheRestStay) {
  // The seed is 2^64 - 1, the largest unsigned 64-bit value. Read through a double it would round
  // to 2^64, so it has to stay an integer all the way.
  ASSERT_EQ(load(R"({"pad.deadZone": 0.25, "window.width": 1600, "ads.off": true, "ads.seed": 18446744073709551615,
                     "remote.address": "192.168.1.20:2002", "daily.url": "http://127.0.0.1:8080/date"})"),
            "");
  EXPECT_FLOAT_EQ(c.padDeadZone, 0.25f);
  EXPECT_EQ(c.windowWidth, 1600);
  EXPECT_TRUE(c.adsOff);
  EXPECT_EQ(c.adSeed, 18446744073709551615ull);
  EXPECT_EQ(c.remoteAddress, "192.168.1.20:2002");
  EXPECT_EQ(c.dailyRewardUrl, "http://127.0.0.1:8080/date");
  // The file names neither of these two options, so they keep their defaults.
  EXPECT_EQ(c.windowHeight, 720);
  EXPECT_FLOAT_EQ(c.padSensitivity, 1.f);
}

TEST_F(ConfigFile, SavedFileReadsBackTheSameAndLeavesNoTemporary) {
  GameConfig out;
  out.padSensitivity = 2.5f;
  out.fullscreen = true;
  out.remoteAddress = "10.1.2.3:4000";
  out.adSeed = 77;
  ASSERT_EQ(saveConfigFile(dir / "config.json", out), "");
  EXPECT_FALSE(fs::exists(dir / "config.json.tmp"));
  ASSERT_EQ(loadConfigFile(dir / "config.json", c), "");
  // c started from the defaults, so the four changed fields can only match if they went through
  // the file.
  EXPECT_EQ(c, out);
}

TEST_F(ConfigFile, EnvironmentOverridesTheFileAndABadVariableIsNamed) {
  ASSERT_EQ(load(R"({"ads.fill": 0.5, "ads.latency": 3})"), "");
  ::setenv("CITYBUS_AD_FILL", "0.25", 1);
  // The environment is applied after the file: ads.fill is set in both and ends at 0.25, while
  // ads.latency is only in the file and stays 3.
  EXPECT_EQ(applyConfigEnvironment(c), "");
  EXPECT_FLOAT_EQ(c.adFill, 0.25f);
  EXPECT_FLOAT_EQ(c.adLatency, 3.f);
  ::setenv("CITYBUS_PAD_SENSITIVITY", "inf", 1);
  // The reason names the variable first and then the option it sets. Both variables are unset
  // afterwards because they belong to the whole process and would reach later tests.
  EXPECT_EQ(applyConfigEnvironment(c), "CITYBUS_PAD_SENSITIVITY: pad.sensitivity: expected a number in 0.1..4, got 'inf'");
  EXPECT_FLOAT_EQ(c.padSensitivity, 1.f);
  ::unsetenv("CITYBUS_AD_FILL");
  ::unsetenv("CITYBUS_PAD_SENSITIVITY");
}

struct NumberCase {
  const char* text;
  bool ok;
};

class StrictNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StrictNumbers, OnlyWholeFiniteTextInRange) {
  double v = -1;
  const std::string err = parseNumber(GetParam().text, 0, 100, false, v);
  EXPECT_EQ(err.empty(), GetParam().ok) << err;
  // 1e308 written out in full has 309 digits, so an out-of-range message has to use a shorter
  // form.
  EXPECT_LT(err.size(), 120u) << "no 309-digit numbers in messages";
}

// " 2" and "+2" are texts strtod would accept, yet they are refused here. -0.1 and 100.01 lie just
// outside the 0 to 100 range.
INSTANTIATE_TEST_SUITE_P(Cases, StrictNumbers,
                         ::testing::Values(NumberCase{"0", true}, NumberCase{"99.5", true}, NumberCase{"1e1", true},
                                           NumberCase{"", false}, NumberCase{"2x", false}, NumberCase{" 2", false},
                                           NumberCase{"+2", false}, NumberCase{"nan", false},
                                           NumberCase{"inf", false}, NumberCase{"1e999", false},
                                           NumberCase{"-0.1", false}, NumberCase{"100.01", false},
                                           NumberCase{"1e308", false}));

TEST(ConfigText, ControlCharactersAndLengthAreBounded) {
  EXPECT_EQ(quoteText("a\nb\x1b"), "'a?b?'");
  // The limit counts only the characters kept; the dots and quotes come on top.
  EXPECT_EQ(quoteText(std::string(50, 'x'), 4), "'xxxx...'");
}

TEST(ConfigOptions, EveryOptionHasAKeyHelpAndARoundTripOfItsDefault) {
  const GameConfig d;
  // Walking the option table covers a newly added option without a change here. Each one gets a
  // fresh c, so a failure cannot carry over to the next.
  for (const ConfigOption& o : configOptions()) {
    EXPECT_FALSE(o.help.empty()) << o.key;
    GameConfig c;
    EXPECT_EQ(setConfigValue(c, o.key, configValueText(d, o.key)), "") << o.key;
    EXPECT_EQ(c, d) << o.key;
  }
}

}  // namespace
}  // namespace cb::test
