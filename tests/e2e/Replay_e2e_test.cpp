// Replays end to end: the real program records the levels its autopilot
// plays into the data folder, and `--replay FILE` plays each back headless to
// the same state; a replay with one input changed diverges, one from another
// build and a damaged file are refused with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/lib/ReplayFile.h"

namespace {

namespace fs = std::filesystem;

struct Played {
  int code = -1;
  std::string out;
  std::string state;  ///< the last "state ..." line
};

Played run(const std::string& args) {
  Played r;
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                          std::string(CITYBUS_BIN) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) {
    r.out += buf.data();
    if (std::string(buf.data()).rfind("state ", 0) == 0) r.state = buf.data();
  }
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<fs::path> numberedReplays(const fs::path& data) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "replays", ec))
    if (e.path().extension() == ".cbreplay" && e.path().filename().string().rfind("best-", 0) != 0)
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class ReplayPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("citybus_replay_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Plays `args` with the autopilot and returns the one replay it wrote.
  fs::path record(const std::string& args, int code = 0) {
    const Played r = run(args + " --data-dir " + dir.string());
    EXPECT_EQ(r.code, code) << r.out;
    const auto files = numberedReplays(dir);
    EXPECT_EQ(files.size(), 1u) << r.out;
    return files.empty() ? fs::path{} : files.front();
  }

  fs::path dir;
};

struct Recorded {
  const char* name;
  const char* args;
  cb::ReplayMode mode;
  cb::ReplayResult result;
};

class ReplayOfALevel : public ReplayPlay, public ::testing::WithParamInterface<Recorded> {};

// The level the autopilot played, played back from its replay alone, ends in
// the state the recording ended in; the player's own data folder is not read.
TEST_P(ReplayOfALevel, PlaysBackToTheRecordedState) {
  const Recorded& c = GetParam();
  const fs::path file = record(c.args, c.result == cb::ReplayResult::Unfinished ? 1 : 0);
  ASSERT_FALSE(file.empty());
  std::string error;
  const auto replay = cb::readReplay(file, error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->mode, c.mode);
  EXPECT_EQ(replay->result, c.result);
  EXPECT_GT(replay->track.size(), 10u) << "the bus's path through the level";
  if (c.result == cb::ReplayResult::Completed) {
    EXPECT_TRUE(fs::exists(dir / "replays" / (std::string("best-") + cb::modeName(c.mode) + "-00.cbreplay")));
  }

  fs::remove(dir / "settings.db");  // playback needs only the replay
  const Played back = run("--headless --replay " + file.string() + " --data-dir " + (dir / "elsewhere").string());
  EXPECT_EQ(back.code, 0) << back.out;
  EXPECT_NE(back.out.find("replay: the same state as the recorded run"), std::string::npos) << back.out;
  char expected[64];
  std::snprintf(expected, sizeof expected, "state %016llx after %llu frames\n",
                static_cast<unsigned long long>(replay->stateHash), static_cast<unsigned long long>(replay->frames));
  EXPECT_EQ(back.state, expected) << back.out;
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "replays")) << "a replay played back records nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ReplayOfALevel,
    ::testing::Values(
        Recorded{"Career", "--headless --autopilot --levels 0 --seed 4", cb::ReplayMode::Career,
                 cb::ReplayResult::Completed},
        Recorded{"Parking", "--headless --autopilot --parking 0 --seed 5", cb::ReplayMode::Parking,
                 cb::ReplayResult::Completed},
        // The event route is long: the run stops inside it and the replay is of the unfinished level.
        Recorded{"Event", "--headless --autopilot --event --seconds 70 --seed 6", cb::ReplayMode::Event,
                 cb::ReplayResult::Unfinished}),
    [](const auto& info) { return std::string(info.param.name); });

// One steering value changed in the middle of the drive: the replay no longer
// reaches the recorded state, and says so.
TEST_F(ReplayPlay, OneChangedInputDiverges) {
  const fs::path file = record("--headless --autopilot --parking 0 --seed 5");
  ASSERT_FALSE(file.empty());
  std::string error;
  auto replay = cb::readReplay(file, error);
  ASSERT_TRUE(replay) << error;
  std::vector<size_t> steering;
  for (size_t i = 0; i < replay->events.size(); ++i) {
    const cb::ReplayEvent& e = replay->events[i];
    if (e.op == cb::ReplayEvent::Op::Input && e.input.kind == cb::InputEvent::Kind::AxisOverride &&
        e.input.name == "Horizontal" && e.frame > replay->levelStartFrame && !std::isnan(e.input.x))
      steering.push_back(i);
  }
  ASSERT_GT(steering.size(), 10u);
  cb::InputEvent& changed = replay->events[steering[steering.size() / 2]].input;
  changed.x = changed.x > 0 ? changed.x - 0.5f : changed.x + 0.5f;
  const fs::path edited = dir / "edited.cbreplay";
  ASSERT_EQ(cb::writeReplay(edited, *replay), "");
  const Played back = run("--headless --replay " + edited.string() + " --data-dir " + (dir / "elsewhere").string());
  EXPECT_EQ(back.code, 1) << back.out;
  EXPECT_NE(back.out.find("replay: diverged from the recorded run"), std::string::npos) << back.out;
}

// A replay is played only by the build that recorded it, and a damaged file
// is refused: each with one line and exit code 2, nothing played.
TEST_F(ReplayPlay, AnotherBuildOrADamagedFileIsRefusedWithOneLine) {
  const fs::path file = record("--headless --autopilot --parking 0 --seed 5");
  ASSERT_FALSE(file.empty());
  std::string error;
  auto replay = cb::readReplay(file, error);
  ASSERT_TRUE(replay) << error;
  replay->build = "0123456789abcdef";
  const fs::path other = dir / "other.cbreplay";
  ASSERT_EQ(cb::writeReplay(other, *replay), "");
  const fs::path cut = dir / "cut.cbreplay";
  fs::copy_file(file, cut);
  fs::resize_file(cut, fs::file_size(file) / 2);

  struct Case {
    fs::path file;
    const char* says;
  };
  for (const Case& c : {Case{other, "recorded by another build of the game"}, Case{cut, "not a usable replay: "},
                        Case{dir / "missing.cbreplay", "no such replay file"}}) {
    SCOPED_TRACE(c.file.string());
    const Played back = run("--headless --replay " + c.file.string() + " --data-dir " + (dir / "elsewhere").string());
    EXPECT_EQ(back.code, 2) << back.out;
    EXPECT_EQ(std::count(back.out.begin(), back.out.end(), '\n'), 1) << back.out;
    EXPECT_EQ(back.out.rfind("citybus: --replay ", 0), 0u) << back.out;
    EXPECT_NE(back.out.find(c.says), std::string::npos) << back.out;
  }
}

// The level's penalties as the debrief map shows them: the red light the
// autopilot crossed on purpose is the one penalty recorded, marked where the
// bus was on its path when it was charged.
TEST_F(ReplayPlay, ThePenaltiesChargedAreMarkedWhereTheyHappened) {
  const fs::path file = record("--headless --autopilot --levels 3 --run-red-lights 1 --seed 2");
  ASSERT_FALSE(file.empty());
  std::string error;
  const auto replay = cb::readReplay(file, error);
  ASSERT_TRUE(replay) << error;
  ASSERT_EQ(replay->penalties.size(), 1u);
  const cb::PenaltyMark& p = replay->penalties.front();
  EXPECT_EQ(p.kind, cb::PenaltyMark::Kind::RedLight);
  float nearest = 1e9f;
  for (const cb::TrackSample& s : replay->track) nearest = std::min(nearest, std::hypot(s.x - p.x, s.z - p.z));
  EXPECT_LT(nearest, 3.f) << "the mark lies on the bus's path";
  EXPECT_GT(p.t, 0.f);
  EXPECT_LT(p.t, replay->seconds);
}

}  // namespace
