// Every shipped scene draws its texts and images: each one sits under a
// canvas (a graphic outside one is laid out nowhere and never drawn, which
// once left the splash title and the whole menu blank).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

class ShippedScene : public EngineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedScene, HasEveryGraphicUnderACanvas) {
  const fs::path file = engine->assetsDir() / "scenes" / (GetParam() + ".json");
  ASSERT_TRUE(fs::exists(file)) << file;
  ASSERT_EQ(engine->scenes().loadNow(GetParam()), "");
  const auto outside = UiSystem::graphicsOutsideCanvas();
  std::string list;
  for (const auto& p : outside) list += p + "\n";
  EXPECT_TRUE(outside.empty()) << "never drawn:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedScene,
                         ::testing::Values("splash", "menu", "Environment", "UiShowcase", "TestTrack"));

class LooseText : public EngineTest {};

TEST_F(LooseText, IsReportedWhenTheSceneLoads) {
  fs::path dir = fs::temp_directory_path() / ("citybus-loose-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  {
    std::ofstream f(dir / "scenes" / "loose.json");
    f << R"({"objects": [{"name": "Title", "components": [{"type": "Text", "fields": {"text": "HI"}}]},
                         {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                           {"name": "Ok", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";
    f << "\n";
  }
  EngineConfig cfg;
  cfg.assetsDir = dir;
  engine.reset();
  engine = std::make_unique<Engine>(cfg);
  LogCapture log;
  ASSERT_EQ(engine->scenes().loadNow("loose"), "");
  EXPECT_EQ(UiSystem::graphicsOutsideCanvas(), std::vector<std::string>{"Title"});
  EXPECT_TRUE(log.contains("'Title' has a text or image but no Canvas above it")) << log.lines().size();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cb::test
