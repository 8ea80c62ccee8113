// The replay file: what is written reads back the same, and a damaged or
// foreign file is refused with one line, never half read. The library keeps
// the last 20 replays and each level's best.
#include "app/lib/ReplayFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "app/lib/ReplayLibrary.h"

namespace {

namespace fs = std::filesystem;
using cb::InputEvent;
using cb::Replay;
using cb::ReplayEvent;

ReplayEvent input(uint64_t frame, InputEvent e) {
  ReplayEvent r;
  r.frame = frame;
  r.input = std::move(e);
  return r;
}

InputEvent ev(InputEvent::Kind k, int a = 0, int b = 0, bool on = false, float x = 0, float y = 0, float z = 0) {
  InputEvent e;
  e.kind = k, e.a = a, e.b = b, e.on = on, e.x = x, e.y = y, e.z = z;
  return e;
}

/// A replay with one event of every kind, values at their edges.
Replay sample() {
  Replay r;
  r.build = "00ff00ff00ff00ff";
  r.seed = std::numeric_limits<uint64_t>::max();
  r.scene = "splash";
  r.classicMode = r.music = r.sound = true;
  r.controls = 2, r.careerLevel = 14, r.parkingLevel = 4;
  r.adFill = 0.25f, r.adSeed = 77, r.adsTest = true, r.adAutoClose = false;
  r.analyticsStatus = 3;
  r.save = {{"Coins", false, 123456, 0}, {"Sensitivity", true, 0, 1.5f}, {"Level3", false, 1, 0}};
  r.mode = cb::ReplayMode::Parking, r.level = 4, r.result = cb::ReplayResult::Failed, r.seconds = 81.5f;
  r.frames = 5000, r.stateHash = 0x0123456789abcdefull, r.levelStartFrame = 300;
  using K = InputEvent::Kind;
  ReplayEvent dt;
  dt.op = ReplayEvent::Op::FrameTime, dt.seconds = 1.0 / 60.0;
  ReplayEvent screen;
  screen.op = ReplayEvent::Op::Screen, screen.w = 1280, screen.h = 720;
  r.events.push_back(dt);
  r.events.push_back(screen);
  r.events.push_back(input(0, ev(K::Key, static_cast<int>(cb::KeyCode::UpArrow), 0, true)));
  r.events.push_back(input(1, ev(K::Pointer, 0, 0, true, 640.5f, -3.f)));
  r.events.push_back(input(1, ev(K::MouseButton, 2, 0, true)));
  r.events.push_back(input(2, ev(K::Touch, -7, 0, true, 10, 20)));
  r.events.push_back(input(300, ev(K::Accel, 0, 0, false, 0.5f, 0, -0.8f)));
  InputEvent pads = ev(K::Joysticks);
  pads.names = {"Pad One", "Pad Two"};
  r.events.push_back(input(301, pads));
  r.events.push_back(input(302, ev(K::JoyButton, 2, 19, true)));
  r.events.push_back(input(303, ev(K::JoyAxis, 1, 7, false, -1.f)));
  InputEvent axis = ev(K::AxisOverride, 0, 0, false, 0.75f);
  axis.name = "Horizontal";
  r.events.push_back(input(304, axis));
  ReplayEvent focus;
  focus.frame = 4000, focus.op = ReplayEvent::Op::Focus, focus.on = true;
  r.events.push_back(focus);
  ReplayEvent pause;
  pause.frame = 5000, pause.op = ReplayEvent::Op::Pause;
  r.events.push_back(pause);
  r.track = {{0, 1, 2, 3, 90}, {0.1f, 1.5f, 2, 3.5f, 91}};
  r.penalties = {{12.5f, 4, 5, cb::PenaltyMark::Kind::RedLight}, {20, 6, 7, cb::PenaltyMark::Kind::Hurdle}};
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  Replay r = sample();
  std::string error;
  auto back = cb::decodeReplay(cb::encodeReplay(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, r);
  // An axis override cleared (NaN) survives too; == cannot compare NaN, so by hand.
  r.events.back().frame = 5000;
  InputEvent clear = ev(InputEvent::Kind::AxisOverride, 0, 0, false, std::numeric_limits<float>::quiet_NaN());
  clear.name = "Vertical";
  r.events.push_back(input(5000, clear));
  back = cb::decodeReplay(cb::encodeReplay(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(std::isnan(back->events.back().input.x));
}

// Every cut of a good file is refused (never read as a shorter replay), and
// so is the file with anything after its end.
TEST(ReplayFile, EveryTruncationAndTrailingBytesAreRefused) {
  const std::vector<uint8_t> bytes = cb::encodeReplay(sample());
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    const auto r = cb::decodeReplay(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)), error);
    EXPECT_FALSE(r) << "cut at " << n;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  std::string error;
  EXPECT_FALSE(cb::decodeReplay(longer, error));
  EXPECT_NE(error.find("follow the end"), std::string::npos) << error;
}

// Values the game could not take are refused by name.
TEST(ReplayFile, OutOfRangeValuesAreRefusedByName) {
  struct Case {
    const char* name;
    void (*edit)(Replay&);
    const char* says;
  };
  const Case cases[] = {
      {"key code", [](Replay& r) { r.events[2].input.a = 200; }, "key is 200"},
      {"infinite pointer", [](Replay& r) { r.events[3].input.x = INFINITY; }, "pointer x is not a finite number"},
      {"NaN accelerometer", [](Replay& r) { r.events[6].input.y = NAN; }, "acceleration y is not a finite number"},
      {"joystick 0", [](Replay& r) { r.events[8].input.a = 0; }, "joystick is 0"},
      {"pad button", [](Replay& r) { r.events[8].input.b = 20; }, "pad button is 20"},
      {"frame time", [](Replay& r) { r.events[0].seconds = 5; }, "frame time outside"},
      {"screen", [](Replay& r) { r.events[1].w = 0; }, "screen size outside"},
      {"event after the end", [](Replay& r) { r.frames = 4999; }, "after the last frame"},
      {"level start after the end", [](Replay& r) { r.levelStartFrame = 6000; }, "frame counts"},
      {"control mode", [](Replay& r) { r.controls = 9; }, "control mode is 9"},
      {"ad fill", [](Replay& r) { r.adFill = 2; }, "ad settings"},
      {"control character", [](Replay& r) { r.scene = "a\nb"; }, "not printable"},
      {"path back in time", [](Replay& r) { r.track[1].t = -1; }, "back in time"},
      {"pad without a name", [](Replay& r) { r.events[7].input.names = {""}; }, "no name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replay r = sample();
    c.edit(r);
    std::string error;
    EXPECT_FALSE(cb::decodeReplay(cb::encodeReplay(r), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  std::vector<uint8_t> bytes = cb::encodeReplay(sample());
  bytes[0] = 'X';
  EXPECT_FALSE(cb::decodeReplay(bytes, error));
  EXPECT_NE(error.find("not a replay of this game"), std::string::npos) << error;
  bytes = cb::encodeReplay(sample());
  bytes[8] = 9;
  EXPECT_FALSE(cb::decodeReplay(bytes, error));
  EXPECT_NE(error.find("version 9"), std::string::npos) << error;
}

// A number written longer than it needs (a padded count) is not the file's
// own form: refused, so every accepted file has one reading.
TEST(ReplayFile, PaddedNumbersAreRefused) {
  Replay r = sample();
  r.events.clear(), r.track.clear(), r.penalties.clear();
  std::vector<uint8_t> bytes = cb::encodeReplay(r);
  bytes.resize(bytes.size() - 3);
  for (uint8_t b : {0x80, 0x00, 0x00, 0x00}) bytes.push_back(b);  // 0 events, written in two bytes
  std::string error;
  EXPECT_FALSE(cb::decodeReplay(bytes, error));
  EXPECT_NE(error.find("events is not a number"), std::string::npos) << error;
}

// A count that claims more items than the file could hold is refused before
// anything is reserved for them.
TEST(ReplayFile, HugeCountsAreRefusedWithoutReservingThem) {
  Replay r = sample();
  r.events.clear(), r.track.clear(), r.penalties.clear();
  std::vector<uint8_t> bytes = cb::encodeReplay(r);
  // The three empty counts are the last three bytes: claim 2^60 events.
  bytes.resize(bytes.size() - 3);
  for (int i = 0; i < 8; ++i) bytes.push_back(0xff);
  bytes.push_back(0x0f);
  bytes.push_back(0), bytes.push_back(0);
  std::string error;
  EXPECT_FALSE(cb::decodeReplay(bytes, error));
  EXPECT_NE(error.find("events"), std::string::npos) << error;
}

class ReplayLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("citybus_replays_" + std::to_string(::getpid()));
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// 25 levels played: the newest 20 stay, numbered in the order played; the
// best of each level is the fastest completed one, kept whatever the pruning.
TEST_F(ReplayLibrary, KeepsTheLastTwentyAndTheBestOfEachLevel) {
  Replay r = sample();
  r.mode = cb::ReplayMode::Career, r.level = 2;
  const float seconds[] = {90, 80, 85, 70, 95};
  for (int i = 0; i < 25; ++i) {
    r.seconds = seconds[i % 5] + (i < 5 ? 0.f : 10.f);
    r.result = i == 3 ? cb::ReplayResult::Failed : cb::ReplayResult::Completed;  // the 70 s run failed
    std::string error;
    ASSERT_TRUE(cb::fileReplay(folder, r, error)) << error;
  }
  std::vector<std::string> numbered;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("best-", 0) != 0) numbered.push_back(e.path().filename().string());
  std::sort(numbered.begin(), numbered.end());
  ASSERT_EQ(numbered.size(), 20u);
  EXPECT_EQ(numbered.front(), "000006-career-02-completed.cbreplay");
  EXPECT_EQ(numbered.back(), "000025-career-02-completed.cbreplay");
  std::string error;
  const auto best = cb::readReplay(cb::bestReplayPath(folder, cb::ReplayMode::Career, 2), error);
  ASSERT_TRUE(best) << error;
  EXPECT_EQ(best->seconds, 80.f);
  EXPECT_EQ(best->result, cb::ReplayResult::Completed);
}

}  // namespace
