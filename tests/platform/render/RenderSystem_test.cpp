// The render pass without a window: culling, statistics, LOD choice, lines
// and screen-side orientation.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenCapture.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Runs the render pass on small scenes written as JSON and reads back the frame it collected, with
// no window open. A test describes its objects, the fixture puts a camera in front of them and
// runs one frame, and the checks then look at the views, draw items and per-renderer flags. Those
// results belong to the last frame run, so a test that moves an object, turns the camera or
// changes a setting must run another frame before it looks again.
class RenderTest : public EngineTest {
 protected:
  RenderSystem& rs() { return *engine->system<RenderSystem>(); }
  // Neither lookup is checked for null, so a wrong path crashes the test instead of failing it.
  // Children are named with a slash, as in "Car/Lod0".
  MeshRenderer* renderer(const std::string& path) { return GameObject::Find(path)->GetComponent<MeshRenderer>(); }
  // A camera at the origin looking along +Z, plus the objects given.
  void scene(const std::string& objects) {
    // The objects come as comma-separated JSON without outer brackets. The joining comma is left
    // out when there are none, since a trailing comma would break the array. The far plane of 200
    // is what puts an object at z = 250 out of view.
    loadSceneText(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"farClipPlane": 200}}]})" +
                  (objects.empty() ? "" : "," + objects) + "]}");
    frames(1);
  }
};

TEST_F(RenderTest, OnlyRenderersInsideTheViewAreVisible) {
  struct Case {
    const char* name;
    Vec3 at;
    bool visible;
  };
  // EdgeOverlap tests the box and not just its centre. With a 60 degree vertical field and a 16:9
  // picture, the view's half width at z = 10 is 10 * tan 30deg * 16/9 = 10.26, so a centre at
  // -10.6 is outside while the unit box reaches in to -10.1.
  const Case cases[] = {{"Ahead", {0, 0, 10}, true},       {"Behind", {0, 0, -10}, false},
                        {"FarLeft", {-100, 0, 10}, false}, {"EdgeOverlap", {-10.6f, 0, 10}, true},
                        {"BeyondFar", {0, 0, 250}, false}};
  std::string objs;
  for (const Case& c : cases) {
    if (!objs.empty()) objs += ",";
    // Doubled braces come out of fmt as single JSON braces; the single pairs are the slots to
    // fill.
    objs += fmt::format(R"({{"name": "{}", "position": [{}, {}, {}], "components": [{{"type": "MeshRenderer"}}]}})",
                        c.name, c.at.x, c.at.y, c.at.z);
  }
  scene(objs);
  for (const Case& c : cases) {
    EXPECT_EQ(renderer(c.name)->visibleThisFrame, c.visible) << c.name;
    // Statistics are known whether or not the object was seen.
    EXPECT_EQ(renderer(c.name)->vertexCount, 24) << c.name;
    EXPECT_EQ(renderer(c.name)->indexCount, 36) << c.name;
  }
  EXPECT_EQ(rs().frame().views.size(), 1u);
  // The two are Ahead and EdgeOverlap, so culled objects leave the draw list as well as losing
  // their flag.
  EXPECT_EQ(rs().frame().views[0].opaque.size(), 2u);
}

TEST_F(RenderTest, ShadowBoxesFollowTheViewWithTheirCastersInViewOrNot) {
  struct Case {
    const char* name;
    Vec3 at;
    Vec3 size;
    const char* extra;  // more MeshRenderer fields
    bool nearBox, farBox;
  };
  const Vec3 unit{1, 1, 1}, building{12, 30, 12};
  // TowerFarAhead stands at z = 420, beyond the camera's far plane of 200, and is still expected
  // in the far box: the shadow boxes are not cut off where the view ends. The last three cases
  // stand close ahead, so only their flag or material keeps them out.
  const Case cases[] = {
      {"Ahead", {0, 0, 10}, unit, "", true, false},  // small: sharp near shadows only
      {"BehindNear", {0, 20, -30}, unit, "", true, false},  // out of view, shades the road ahead
      {"TowerAhead", {0, 15, 20}, building, "", true, true},
      {"TowerFarAhead", {30, 15, 420}, building, "", false, true},  // past the near box, in the far one
      {"PostFarAhead", {0, 2, 300}, {0.3f, 4, 0.3f}, "", false, false},  // too thin to show out there
      {"TowerBehindFar", {0, 15, -500}, building, "", false, false},
      {"NoShadow", {0, 0, 12}, unit, R"(, "castShadows": false)", false, false},
      {"Glass", {0, 0, 14}, unit, R"(, "materials": [{"color": [1, 1, 1, 0.5]}])", false, false},
      {"Lamp", {0, 0, 16}, unit, R"(, "materials": [{"color": [1, 1, 1, 1], "unlit": true}])", false, false}};
  std::string objs;
  for (const Case& c : cases) {
    if (!objs.empty()) objs += ",";
    // The extra text is spliced in straight after the mesh field, so each non-empty one must start
    // with its own comma.
    objs += fmt::format(
        R"({{"name": "{}", "position": [{}, {}, {}], "scale": [{}, {}, {}], "components": [{{"type": "MeshRenderer", "fields": {{"mesh": "box"{}}}}}]}})",
        c.name, c.at.x, c.at.y, c.at.z, c.size.x, c.size.y, c.size.z, c.extra);
  }
  scene(objs);
  const CameraView& v = rs().frame().views.at(0);
  // Stops the test here if a box is absent, because the next lines index both.
  ASSERT_EQ(v.shadowCascades.size(), 2u);
  const ShadowCascade& nearBox = v.shadowCascades[0];
  const ShadowCascade& farBox = v.shadowCascades[1];
  auto casts = [&](const ShadowCascade& box, const Vec3& at) {
    // Draw items are told apart by position alone, the fourth column of the model matrix, so no
    // two cases may share a place. The match is exact, with no tolerance.
    return std::any_of(box.casters.begin(), box.casters.end(), [&](const DrawItem& d) { return Vec3(d.model[3]) == at; });
  };
  for (const Case& c : cases) {
    const Vec3 at = GameObject::Find(c.name)->transform().position();
    EXPECT_EQ(casts(nearBox, at), c.nearBox) << c.name;
    EXPECT_EQ(casts(farBox, at), c.farBox) << c.name;
  }
  EXPECT_FALSE(renderer("BehindNear")->visibleThisFrame) << "casting is not being seen";
  EXPECT_EQ(nearBox.centre, Vec3(0, 0, 35)) << "the near box lies ahead of the eye, on the ground";
  EXPECT_GT(farBox.radius, 3 * nearBox.radius);
  EXPECT_GT(farBox.centre.z, nearBox.centre.z) << "the far box reaches out along the view";

  // Turned round, both boxes turn with the view.
  GameObject::Find("Cam")->transform().setLocalRotation(quatFromEuler({0, 180, 0}));
  frames(1);
  // The view is looked up again because the references above were taken before this frame ran.
  const CameraView& back = rs().frame().views.at(0);
  EXPECT_LT(back.shadowCascades.at(1).centre.z, 0.f);
  // At z = -500 this tower was behind the eye; after the half turn it is 500 ahead.
  EXPECT_TRUE(casts(back.shadowCascades[1], GameObject::Find("TowerBehindFar")->transform().position()));
}

TEST_F(RenderTest, DisabledInactiveAndMaskedRenderersAreNotDrawn) {
  scene(R"({"name": "Off", "position": [0, 0, 10], "components": [{"type": "MeshRenderer", "enabled": false}]},
           {"name": "Hidden", "active": false, "position": [0, 0, 10], "components": [{"type": "MeshRenderer"}]},
           {"name": "Layer5", "layer": 5, "position": [0, 0, 10], "components": [{"type": "MeshRenderer"}]},
           {"name": "Shown", "position": [0, 0, 12], "components": [{"type": "MeshRenderer"}]})");
  EXPECT_FALSE(renderer("Off")->visibleThisFrame);
  EXPECT_TRUE(renderer("Layer5")->visibleThisFrame);  // the default mask draws every layer
  // Clears bit 5 and leaves the other layers on.
  GameObject::Find("Cam")->GetComponent<Camera>()->cullingMask = ~(1 << 5);
  frames(1);
  EXPECT_FALSE(renderer("Layer5")->visibleThisFrame);
  EXPECT_TRUE(renderer("Shown")->visibleThisFrame);
  // The one item left is Shown. This count also covers Hidden, which is not asked about by name.
  EXPECT_EQ(rs().frame().itemCount(), 1u);
}

TEST_F(RenderTest, RightOfTheCameraIsRightOnScreen) {
  // +X is the camera's right: it must land on the right half of the picture.
  scene(R"({"name": "Right", "position": [3, 0, 10], "components": [{"type": "MeshRenderer"}]})");
  const CameraView& v = rs().frame().views.at(0);
  // World to view to clip space; dividing by w then gives screen coordinates from -1 to 1, with
  // positive x on the right half and positive y on the upper half.
  const Vec4 clip = v.projection * v.view * Vec4(3, 0, 10, 1);
  EXPECT_GT(clip.x / clip.w, 0.1f);
  const Vec4 up = v.projection * v.view * Vec4(0, 3, 10, 1);
  EXPECT_GT(up.y / up.w, 0.1f);
  EXPECT_GT(up.z / up.w, -1.f);
}

TEST_F(RenderTest, LodGroupDrawsOneLevelChosenByScreenHeight) {
  scene(R"({"name": "Car", "position": [0, 0, 10], "components": [
      {"type": "LODGroup", "fields": {"size": 4, "lods": [
        {"screenRelativeTransitionHeight": 0.3, "renderers": ["Car/Lod0"]},
        {"screenRelativeTransitionHeight": 0.05, "renderers": ["Car/Lod1"]}]}}],
    "children": [
      {"name": "Lod0", "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere"}}]},
      {"name": "Lod1", "components": [{"type": "MeshRenderer"}]}]})");
  auto* group = GameObject::Find("Car")->GetComponent<LODGroup>();
  // By the formula below, z = 5 gives 0.69 and z = 10 gives 0.35, both above 0.3, so level 0. z =
  // 20 gives 0.17, which is under 0.3 but above 0.05, so level 1. z = 100 gives 0.03, below the
  // last threshold, and -1 stands for no level.
  struct Case {
    float z;
    int lod;
  };
  // 4 m at distance d fills 4 / (2 d tan 30deg) of the screen height.
  for (const Case c : {Case{5, 0}, Case{10, 0}, Case{20, 1}, Case{100, -1}}) {
    GameObject::Find("Car")->transform().setLocalPosition({0, 0, c.z});
    frames(1);
    EXPECT_EQ(group->currentLOD, c.lod) << c.z;
    EXPECT_EQ(renderer("Car/Lod0")->visibleThisFrame, c.lod == 0) << c.z;
    EXPECT_EQ(renderer("Car/Lod1")->visibleThisFrame, c.lod == 1) << c.z;
  }
  // At z = 5 the screen height alone would choose level 0, so seeing Lod1 there shows that the
  // forced level wins.
  group->ForceLOD(1);
  GameObject::Find("Car")->transform().setLocalPosition({0, 0, 5});
  frames(1);
  EXPECT_TRUE(renderer("Car/Lod1")->visibleThisFrame);
  EXPECT_FALSE(renderer("Car/Lod0")->visibleThisFrame);
}

TEST_F(RenderTest, LodLevelsSharingARendererKeepItShownInEachOfThem) {
  // A building: its body in every level, the shop band in the near one only;
  // past the last level nothing is drawn.
  scene(R"({"name": "House", "position": [0, 5, 10], "scale": [8, 10, 8], "components": [
      {"type": "MeshRenderer"},
      {"type": "LODGroup", "fields": {"size": 1, "lods": [
        {"screenRelativeTransitionHeight": 0.3, "renderers": ["House", "Shops"]},
        {"screenRelativeTransitionHeight": 0.1, "renderers": ["House"]}]}}]},
    {"name": "Shops", "position": [0, 2, 10], "scale": [8.3, 4, 8.3], "components": [{"type": "MeshRenderer"}]})");
  // The group's size of 1 is multiplied by the object's scale of 10 to make the 10 m used below.
  // That gives about 0.87 at z = 10 (level 0), 0.22 at z = 40 (level 1) and 0.06 at z = 150, under
  // the last threshold of 0.1.
  struct Case {
    float z;
    bool house, shops;
  };
  // 10 m at distance d fills 10 / (2 d tan 30deg) of the screen height.
  for (const Case c : {Case{10, true, true}, Case{40, true, false}, Case{150, false, false}}) {
    GameObject::Find("House")->transform().setLocalPosition({0, 5, c.z});
    GameObject::Find("Shops")->transform().setLocalPosition({0, 2, c.z});
    frames(1);
    // House is listed in both levels. At z = 40 level 0 is not the chosen one, yet hiding its
    // renderers must not take House away from level 1.
    EXPECT_EQ(renderer("House")->visibleThisFrame, c.house) << c.z;
    EXPECT_EQ(renderer("Shops")->visibleThisFrame, c.shops) << c.z;
  }
}

TEST_F(RenderTest, LineRendererBecomesARibbonThroughItsPoints) {
  scene(R"({"name": "Path", "components": [{"type": "LineRenderer", "fields": {
      "startWidth": 1, "endWidth": 1, "positions": [[0, 0, 5], [0, 0, 10], [2, 0, 15]]}}]})");
  auto* lr = GameObject::Find("Path")->GetComponent<LineRenderer>();
  lr->SetPosition(7, {1, 1, 1});  // out of range: ignored
  EXPECT_EQ(lr->positionCount(), 3);
  frames(1);
  ASSERT_EQ(rs().frame().frameMeshes.size(), 1u);
  const Mesh& ribbon = *rs().frame().frameMeshes[0];
  // Three points with two vertices each make 6. The two stretches between them take two triangles
  // each, so 2 * 2 * 3 = 12 indices.
  EXPECT_EQ(ribbon.vertices.size(), 6u);
  EXPECT_EQ(ribbon.triangles.size(), 12u);
  // Each pair straddles its point by half the width.
  EXPECT_NEAR(glm::length(ribbon.vertices[0] - ribbon.vertices[1]), 1.f, 1e-4f);
  // Vertices 2 and 3 belong to the middle point, where the path bends, and their midpoint must
  // still fall on it.
  EXPECT_NEAR(glm::length((ribbon.vertices[2] + ribbon.vertices[3]) * 0.5f - Vec3(0, 0, 10)), 0.f, 1e-4f);
  lr->setPositionCount(0);  // no path: nothing drawn
  frames(1);
  EXPECT_TRUE(rs().frame().frameMeshes.empty());
}

TEST_F(RenderTest, CaptureWithoutAWindowIsDroppedNotFaked) {
  scene("");
  const auto file = std::filesystem::temp_directory_path() / "citybus_capture_headless.png";
  // A file left by an earlier run would make the last check fail.
  std::filesystem::remove(file);
  ScreenCapture::CaptureScreenshot(file.string(), 2);
  frames(1);
  // The request must be gone after one frame, not kept waiting for a window to appear.
  EXPECT_FALSE(ScreenCapture::pending());
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace cb::test
