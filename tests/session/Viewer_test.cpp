// The model viewer: what it collects and in which order, wrapping round with
// Next and Previous, the viewing distance, and counting only the meshes the
// camera draws.
#include <gtest/gtest.h>

#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/MeshRenderer.h"
#include "session/Viewer.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Input state outlives a single test, so it is reset on both sides: the sorting test ends with the
// right arrow still held down.
class ViewerTest : public EngineTest {
 protected:
  ViewerTest() { Input::reset(); }
  ~ViewerTest() override { Input::reset(); }
  // The tag goes on the parent and the renderers on its children, so meshes = 0 gives a tagged
  // object with nothing to draw.
  GameObject* model(const std::string& name, float x, int meshes) {
    GameObject* g = GameObject::Create(name);
    g->tag = "ObjectOfInterest";
    g->transform().setLocalPosition(Vec3(x, 0, 0));
    for (int i = 0; i < meshes; ++i) {
      GameObject* part = GameObject::Create("Part" + std::to_string(i), g);
      part->transform().setLocalPosition(Vec3(0, static_cast<float>(i), 0));
      // Unequal sides make the bounds 2 x 1 x 4, whose diagonal is sqrt(4 + 1 + 16), about 4.58.
      part->transform().setLocalScale(Vec3(2, 1, 4));
      part->AddComponent<MeshRenderer>();  // a unit box, 12 triangles
    }
    return g;
  }
  void camera() {
    GameObject* c = GameObject::Create("Camera");
    c->tag = "MainCamera";
    c->transform().setLocalPosition(Vec3(0, 3, -20));
    c->AddComponent<Camera>();
  }
  Viewer* viewer() { return GameObject::Create("Viewer")->AddComponent<Viewer>(); }
};

TEST_F(ViewerTest, ObjectsAreSortedByXAndNextAndPreviousWrapRound) {
  camera();
  // Created out of x order on purpose, so a list kept in creation order would start with Middle
  // and fail.
  model("Middle", 10, 1);
  model("Right", 40, 1);
  model("Left", -30, 1);
  GameObject::Create("Untagged")->AddComponent<MeshRenderer>();
  Viewer* v = viewer();
  frames(1);
  ASSERT_EQ(v->objects.size(), 3u);
  EXPECT_EQ(v->objects[0]->name, "Left");
  EXPECT_EQ(v->objects[2]->name, "Right");
  EXPECT_EQ(v->activeObject->name, "Left");
  v->Previous();
  EXPECT_EQ(v->activeObject->name, "Right") << "Previous on the first shows the last";
  v->Next();
  EXPECT_EQ(v->activeObject->name, "Left") << "Next on the last shows the first";
  Input::setKey(KeyCode::RightArrow, true);
  frames(1);
  EXPECT_EQ(v->activeObject->name, "Middle") << "the Right key is Next";
}

TEST_F(ViewerTest, AShownObjectTurnsAndGetsItsRotationBackWhenLeft) {
  camera();
  GameObject* a = model("A", 0, 1);
  model("B", 20, 1);
  // Starts at 30 degrees rather than 0, so that giving the old rotation back can be told from
  // resetting it to zero.
  a->transform().setLocalRotation(quatFromEuler({0, 30, 0}));
  Viewer* v = viewer();
  frames(1);         // the engine's first frame (no time passes)
  // 50 frames of 0.02 s make 1 s, so the angle goes from 30 to 30 + 90 = 120.
  frames(50, 0.02);  // one second at 90 degrees a second
  EXPECT_NEAR(a->transform().eulerAngles().y, 120.f, 0.5f);
  v->Next();
  EXPECT_NEAR(a->transform().eulerAngles().y, 30.f, 0.01f);
}

TEST_F(ViewerTest, AnObjectWithoutRenderersKeepsTheViewingDistance15) {
  camera();
  // Empty has the smaller x, so it is the object shown first and Big is reached by one Next.
  model("Empty", 0, 0);
  GameObject* big = model("Big", 20, 1);
  Viewer* v = viewer();
  frames(1);
  EXPECT_EQ(v->size, 15.f);
  v->Next();
  EXPECT_EQ(v->activeObject.get(), big);
  EXPECT_NEAR(v->size, std::sqrt(4.f + 1.f + 16.f), 1e-4f) << "the largest renderer's bounds diagonal";
}

TEST_F(ViewerTest, OnlyMeshesDrawnThisFrameAreCountedAndLodGroupsGiveTheLodCount) {
  camera();
  GameObject* car = model("Car", 0, 3);
  // Only the number of entries matters here; the entries themselves stay as resize made them.
  car->AddComponent<LODGroup>()->lods.resize(2);
  Viewer* v = viewer();
  frames(60);  // the camera comes round to the car
  v->UpdateMeshInfo();
  EXPECT_EQ(v->lodCount, 2);
  EXPECT_EQ(v->meshCount, 3);
  // The total holds three per triangle: 3 boxes x 12 triangles x 3 = 108, and 108 / 3 = 36.
  EXPECT_EQ(v->totalTriangles / 3, 36);
  // A box has 24 vertices, four for each of its six faces, since corners are not shared between
  // faces.
  EXPECT_EQ(v->totalVertexCount, 3 * 24);
  // One part hidden, one behind the camera: neither is drawn, neither counts.
  car->child(0)->GetComponent<MeshRenderer>()->setEnabled(false);
  GameObject* cam = GameObject::FindWithTag("MainCamera");
  car->child(1)->transform().setPosition(cam->transform().position() - cam->transform().forward() * 5.f);
  // A new frame has to be drawn before counting, because the count follows what the camera drew;
  // only the third box is left, with 12 triangles.
  frames(1);
  v->UpdateMeshInfo();
  EXPECT_EQ(v->meshCount, 1);
  EXPECT_EQ(v->totalTriangles / 3, 12);
}

TEST_F(ViewerTest, WithNothingTaggedItShowsNothingAndStaysQuiet) {
  camera();
  Viewer* v = viewer();
  frames(3);
  // With an empty list there is no index to wrap to, so both calls must leave the active object
  // null.
  v->Next();
  v->Previous();
  EXPECT_TRUE(v->objects.empty());
  EXPECT_EQ(v->activeObject.get(), nullptr);
}

}  // namespace
}  // namespace cb::test
