// Bad content fails the load with one short line instead of aborting,
// overflowing the stack, eating memory or reading outside the assets folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/AssetPath.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// `depth` objects, each the only child of the one before.
std::string nested(int depth, const std::string& innermost = R"({"name": "Leaf"})") {
  // Opens all levels and then closes them in loops, so a depth of 100000 needs no recursion here.
  // The innermost object is added on top: nested(2) gives N, N, Leaf.
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  s += innermost;
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

std::string scene(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

// sceneText is a function so that the large texts are built when their test runs, not when the
// cases are registered.
struct BadContent {
  const char* name;
  std::function<std::string()> sceneText;
  const char* says;
  std::string prefab = {};  ///< written as prefabs/p.json when not empty
};

// Swaps the base fixture's engine for one that reads a temporary assets folder, where each case
// writes its own scene and, if needed, a prefab.
class ContentLimits : public EngineTest, public ::testing::WithParamInterface<BadContent> {
 protected:
  ContentLimits() {
    registerProbe();
    dir = fs::temp_directory_path() / ("citybus-content-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    // Lists the scene that the test later loads by the name "bad".
    write("scenes/build.json", R"({"scenes": ["bad"]})");
    // Without this reset, make_unique would build the second engine while the first was still
    // alive.
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{dir});
  }
  ~ContentLimits() override {
    // The engine goes first, so it never outlives the folder it was given.
    engine.reset();
    fs::remove_all(dir);
  }
  // An ofstream creates no folders, so the subfolder in rel must already exist.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  fs::path dir;
};

TEST_P(ContentLimits, FailWithOneShortLineAndLeaveNothingHalfLoaded) {
  write("scenes/bad.json", GetParam().sceneText());
  if (!GetParam().prefab.empty()) write("prefabs/p.json", GetParam().prefab);
  const std::string err = engine->scenes().loadNow("bad");
  // The printed text is cut because an error that breaks the length limit could be huge.
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err.substr(0, 2000);
  EXPECT_EQ(err.find('\n'), std::string::npos);
  EXPECT_LT(err.size(), 800u) << err.substr(0, 2000);
  // N and Leaf are the names used in the case texts, so finding either would mean that part of a
  // refused scene stayed in the world.
  EXPECT_EQ(GameObject::Find("N"), nullptr);
  EXPECT_EQ(GameObject::Find("Leaf"), nullptr);
}

// Limits are tested close to their edge: nested(64) makes 64 objects plus the leaf, 65 levels.
// DeepThroughPrefabs stays under 64 in each file, but 40 levels in the scene and 30 more in the
// prefab exceed it together. 1e300 fits a double but not a float, whose maximum is about 3.4e38,
// so it parses and is refused at conversion. EscapingPrefab points at build.json, which exists, so
// the refusal cannot come from a missing file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentLimits,
    ::testing::Values(
        BadContent{"HugeNumberInPosition", [] { return scene(R"({"name": "N", "position": [1e999, 0, 0]})"); },
                   "number overflow"},
        BadContent{"HugeNumberInField",
                   [] { return scene(R"({"name": "N", "components": [{"type": "Probe", "fields": {"speed": -1e999}}]})"); },
                   "not valid JSON"},
        BadContent{"PositionPastFloat", [] { return scene(R"({"name": "N", "position": [1e300, 0, 0]})"); },
                   "object 'N': field 'position': 1e+300 is not a finite float"},
        BadContent{"FieldPastFloat",
                   [] { return scene(R"({"name": "N", "components": [{"type": "Probe", "fields": {"speed": 1e39}}]})"); },
                   "field 'speed': 1e+39 is not a finite float"},
        BadContent{"RotationPastFloat", [] { return scene(R"({"name": "N", "rotation": [0, 4e38, 0]})"); },
                   "field 'rotation': 4e+38 is not a finite float"},
        BadContent{"DeepNesting", [] { return scene(nested(100000)); }, "objects nest more than 64 deep"},
        BadContent{"JustTooDeep", [] { return scene(nested(64)); }, "objects nest more than 64 deep"},
        BadContent{"DeepThroughPrefabs", [] { return scene(nested(40, R"({"prefab": "p"})")); },
                   "objects nest more than 64 deep", R"({"root": )" + nested(30) + "}"},
        BadContent{"LongName", [] { return scene(R"({"name": ")" + std::string(100000, 'x') + R"("})"); },
                   "an object name is longer than 256 characters"},
        BadContent{"HugeFile", [] { return scene(R"({"name": ")" + std::string(17 << 20, 'x') + R"("})"); },
                   "larger than 16 MB"},
        BadContent{"LongReferencePath",
                   [] {
                     // The path is 200000 characters long, so the message passes the 800 limit
                     // only if it quotes just the beginning.
                     return scene(R"({"name": "N", "components": [{"type": "Probe", "fields": {"other": ")" +
                                  std::string(200000, 'y') + R"("}}]})");
                   },
                   "no object at path 'yyyy"},
        BadContent{"AbsolutePrefab", [] { return scene(R"({"prefab": "/etc/passwd"})"); }, "(an absolute path)"},
        BadContent{"EscapingPrefab", [] { return scene(R"({"prefab": "../scenes/build"})"); }, "(it leaves its folder)"},
        BadContent{"PrefabWithBackslash", [] { return scene(R"({"prefab": "a\\b"})"); }, "a control character or"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetNames, ResolveOnlyInsideTheirFolder) {
  const fs::path assets = fs::temp_directory_path() / ("citybus-assetnames-" + std::to_string(::getpid()));
  fs::create_directories(assets / "scenes" / "sub");
  std::ofstream(assets / "scenes" / "sub" / "ok.json") << "{}";
  // The link lies inside scenes but leads elsewhere, so checking the name's text alone would not
  // catch it.
  fs::create_symlink("/etc/hostname", assets / "scenes" / "out.json");
  std::string why;
  EXPECT_EQ(assetFile(assets, "scenes", "sub/ok", ".json", why), assets / "scenes" / "sub" / "ok.json") << why;
  // "sub/../../x" starts inside the folder and climbs out, and "sub//ok" is refused for its
  // spelling although ok.json exists.
  for (const char* bad : {"/etc/passwd", "../x", "sub/../../x", "sub//ok", "./ok", "", "out"}) {
    EXPECT_TRUE(assetFile(assets, "scenes", bad, ".json", why).empty()) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  // why still holds the reason for the last name in the loop, so "out" has to stay at the end of
  // the list.
  EXPECT_NE(why.find("a link out of the assets folder"), std::string::npos) << why;
  fs::remove_all(assets);
}

}  // namespace
}  // namespace cb::test
