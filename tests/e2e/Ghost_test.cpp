// The ghost of the best run: drawn beside the bus in every frame of the level
// the run draws, and the run ends in exactly the state it ends in without it.
#include "app/lib/Ghost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/lib/AutopilotRun.h"
#include "app/lib/Registration.h"
#include "app/lib/ReplayLibrary.h"
#include "platform/core/Config.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace {

namespace fs = std::filesystem;

/// Makes a headless engine build its draw lists as a window's does, and
/// counts the frames whose perspective view held the ghost's items.
struct DrawProbe : cb::System {
  static inline int framesWithGhost = 0;
  int order() const override { return cb::system_order::kRender - 2; }
  void render() override {
    if (auto* rs = cb::Engine::get().system<cb::RenderSystem>()) rs->buildDrawLists = true;
  }
  void endFrame() override {
    auto* rs = cb::Engine::get().system<cb::RenderSystem>();
    if (!rs || rs->overlay.empty() || rs->frame().views.empty()) return;
    const auto& items = rs->frame().views.front().transparent;
    size_t found = 0;
    for (const auto& it : items)
      for (const auto& g : rs->overlay) found += it.mesh == g.mesh && it.model == g.model ? 1 : 0;
    if (found >= rs->overlay.size()) ++framesWithGhost;
  }
};

class GhostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("citybus_ghost_" + std::to_string(::getpid()));
    fs::remove_all(base);
    cb::Engine::addStandardSystem("draw probe", [](cb::Engine&) { return std::make_unique<DrawProbe>(); });
  }
  void TearDown() override {
    cb::Engine::addStandardSystem("draw probe", [](cb::Engine&) { return std::unique_ptr<cb::System>(); });
    cb::GameConfig c = cb::gameConfig();
    c.ghostShow = false;
    cb::setGameConfig(c);
    cb::resetAllState();
    fs::remove_all(base);
  }
  cb::AutopilotRunResult play(const fs::path& data, bool ghost) {
    cb::resetAllState();
    cb::GameConfig c = cb::gameConfig();
    c.ghostShow = ghost;
    c.tutorialOffered = false;  // each data folder is a first launch, offered the tutorial
    cb::setGameConfig(c);
    cb::AppOptions opt;
    opt.headless = opt.autopilot = true;
    opt.parking = 0;
    opt.levelFirst = opt.levelLast = 0;
    opt.seed = 5;
    opt.dataDir = data;
    std::ostringstream out;
    auto r = cb::runAutopilotHeadless(opt, out);
    EXPECT_EQ(r.exitCode, 0) << out.str();
    return r;
  }
  fs::path base;
};

TEST_F(GhostRun, DrawnBesideTheBusItLeavesTheRunsStateAlone) {
  const cb::AutopilotRunResult first = play(base / "first", false);
  const fs::path best = cb::bestReplayPath(cb::replayFolder(base / "first"), cb::ReplayMode::Parking, 0);
  ASSERT_TRUE(fs::exists(best));
  EXPECT_EQ(DrawProbe::framesWithGhost, 0) << "the ghost is off by default";

  fs::create_directories(cb::replayFolder(base / "second"));
  fs::copy_file(best, cb::bestReplayPath(cb::replayFolder(base / "second"), cb::ReplayMode::Parking, 0));
  const cb::AutopilotRunResult second = play(base / "second", true);
  EXPECT_GT(DrawProbe::framesWithGhost, 1000) << "the ghost was drawn through the level";
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_EQ(second.stateHash, first.stateHash) << "the ghost changed the run";
}

// The ghost between two samples of the path: in between in place, the short
// way round in heading, held at the ends.
TEST(GhostPose, InterpolatesBetweenSamplesAndHoldsAtTheEnds) {
  const std::vector<cb::TrackSample> track = {{0, 0, 0, 0, 350}, {1, 10, 0, 20, 10}, {2, 10, 0, 30, 10}};
  struct Case {
    float t, x, z, yaw;
  };
  for (const Case& c : {Case{-1, 0, 0, 350}, Case{0.5f, 5, 10, 360}, Case{0.75f, 7.5f, 15, 365}, Case{1.5f, 10, 25, 10},
                        Case{9, 10, 30, 10}}) {
    SCOPED_TRACE(c.t);
    cb::TrackSample p;
    ASSERT_TRUE(cb::Ghost::poseAt(track, c.t, p));
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.z, c.z);
    EXPECT_FLOAT_EQ(p.yaw, c.yaw);
  }
  cb::TrackSample p;
  EXPECT_FALSE(cb::Ghost::poseAt({}, 1, p));
}

}  // namespace
