// The shipped career scene: it loads, holds 15 well-formed levels, and lays
// the first one out with the bus standing on the road at its start.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/minimap/MiniMap.h"
#include "platform/render/Camera.h"
#include "platform/store/Prefs.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Loads the shipped "Environment" scene, not the fixture's, and checks its level data, the first
// level's layout, which cameras draw the grass and the round of camera views. load() hands back
// the scene's controller; tests that need the level running then advance six seconds, past the
// loading phase. GameManager and Input are shared by the whole process, so they are reset before
// and after each test, and career mode is set before the scene loads.
class EnvironmentScene : public EngineTest {
 protected:
  EnvironmentScene() {
    GameManager::Instance().resetForTests();
    GameManager::Instance().isClassicMode = true;
    Input::reset();
  }
  ~EnvironmentScene() override {
    Input::reset();
    GameManager::Instance().resetForTests();
  }
  /// The full-screen camera drawn last: what the player sees.
  static Camera* shownCamera() {
    // A rect narrower or lower than the full screen rules a camera out, which keeps an inset view
    // such as a map from being picked. Of the rest the highest depth wins, the first one visited
    // on a tie, and the result is null when no camera qualifies.
    Camera* top = nullptr;
    Engine::get().forEachObject([&](GameObject& g) {
      Camera* c = g.GetComponent<Camera>();
      if (!c || !c->isActiveAndEnabled() || c->rect.z < 1.f || c->rect.w < 1.f) return;
      if (!top || c->depth > top->depth) top = c;
    });
    return top;
  }
  GameController* load() {
    // A load error is only recorded here and the search goes on, so callers must check the
    // returned pointer for null before using it.
    const std::string err = engine->scenes().loadNow("Environment");
    EXPECT_EQ(err, "");
    GameObject* g = GameObject::Find("GameController");
    return g ? g->GetComponent<GameController>() : nullptr;
  }
};

TEST_F(EnvironmentScene, FifteenLevelsWithAPickUpAndAHiddenDropOff) {
  GameController* gc = load();
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->levels.size(), 15u);
  int timed = 0, lastReward = 0;
  std::set<std::pair<int, int>> starts;
  // No frame is stepped after load(), so the levels are seen as the scene lays them out, before
  // play has switched one on.
  for (size_t i = 0; i < gc->levels.size(); ++i) {
    SCOPED_TRACE(i);
    const Levels& lv = gc->levels[i];
    ASSERT_TRUE(lv.LevelObj);
    ASSERT_TRUE(lv.busPosition_);
    EXPECT_FALSE(lv.LevelObj->activeSelf());
    ASSERT_GE(lv.LevelObj->childCount(), 2u);
    EXPECT_TRUE(lv.LevelObj->child(0)->activeSelf()) << "the pick-up stop";
    EXPECT_FALSE(lv.LevelObj->child(1)->activeSelf()) << "the drop-off stop waits";
    // The comparison is strict and starts from 0, so the first reward must be positive and no two
    // levels may pay the same.
    EXPECT_GT(lv.reward_, lastReward) << "rewards rise with the level";
    lastReward = lv.reward_;
    // Flag and text must agree both ways: a level with the flag but no text fails, and so does a
    // text without the flag.
    EXPECT_EQ(lv.isInstruction, !lv.instructionText_.empty());
    if (lv.isTime) {
      ++timed;
      EXPECT_GT(lv.maxTime_, 60.f);
    }
    const Vec3 p = lv.busPosition_->transform().position();
    starts.insert({static_cast<int>(p.x), static_cast<int>(p.z)});
    // The stops are far enough from the start to need driving.
    for (size_t s = 0; s < 2; ++s) {
      // Height is left out, so the 20 units are distance along the ground and a raised marker
      // cannot make up for a stop that is too near.
      const Vec3 q = lv.LevelObj->child(s)->transform().position();
      EXPECT_GT(glm::length(Vec3(q.x - p.x, 0, q.z - p.z)), 20.f) << "stop " << s;
    }
  }
  EXPECT_GT(timed, 0);
  EXPECT_LT(timed, 15) << "some levels are untimed";
  EXPECT_EQ(gc->buses_.size(), 3u);
  // One seat position for each of the three buses.
  EXPECT_EQ(gc->cameraObjs.VRcamPos.size(), 3u);
}

TEST_F(EnvironmentScene, FirstLevelIsLaidOutAndEndsWithTheCKey) {
  GameController* gc = load();
  ASSERT_NE(gc, nullptr);
  advance(6.0, 1.0 / 60.0);
  EXPECT_FALSE(gc->gamepopup.Instructions_->activeSelf()) << "the first level starts at once";
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(gc->gamepopup.loading_->activeSelf());
  EXPECT_TRUE(gc->cameraObjs.rccCamera->activeSelf());
  GameObject* bus = gc->buses_[0].get();
  const Vec3 start = gc->levels[0].busPosition_->transform().position();
  const Vec3 at = bus->transform().position();
  // Half a unit of play sideways leaves room for the bus to settle on its wheels during the six
  // seconds.
  EXPECT_NEAR(at.x, start.x, 0.5);
  EXPECT_NEAR(at.z, start.z, 0.5);
  // The MiniMap component sits on the parent of the object the controller holds, hence the step
  // up.
  EXPECT_EQ(gc->gameObjs.miniMap_->parent()->GetComponent<MiniMap>()->target.get(), bus);
  EXPECT_TRUE(gc->gameObjs.screenControls->activeSelf());
  EXPECT_GT(bus->transform().position().y, -0.5f) << "the bus stands on the road (origin at road level)";
  EXPECT_LT(bus->transform().position().y, 3.f);

  // Held for one frame and released, so the key counts as one press.
  Input::setKey(KeyCode::C, true);
  frames(1);
  Input::setKey(KeyCode::C, false);
  // The panel may come a little after the result, so finished() is enough here; one second later
  // the panel itself must be up.
  EXPECT_TRUE(gc->gamepopup.levelComplete->activeSelf() || gc->finished());
  EXPECT_EQ(Prefs::GetInt("Coins"), 100);
  EXPECT_EQ(Prefs::GetInt("Level1"), 1);
  advance(1.0, 1.0 / 60.0);
  EXPECT_TRUE(gc->gamepopup.levelComplete->activeSelf());
}

// The camera button visibly changes the view three times round, and one of
// the views is from the driver's seat: inside the bus's outline, at its front.
// The open grass is left off the minimap, so past the city's edge the map
// shows its own dark ground in its frame; the player's cameras still draw it.
TEST_F(EnvironmentScene, TheMinimapLeavesTheGrassToTheMainCameras) {
  ASSERT_NE(load(), nullptr);
  GameObject* ground = GameObject::Find("Ground");
  ASSERT_NE(ground, nullptr);
  // A camera draws an object when its cullingMask has the bit of the object's layer, so a zero
  // after the AND means the grass is skipped.
  const int bit = 1 << ground->layer;
  EXPECT_EQ(ground->layer, MiniMap::kOffMapLayer);
  GameObject* map = GameObject::Find("MiniMap");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetComponent<Camera>()->cullingMask & bit, 0) << "the minimap does not draw the grass";
  EXPECT_GT(map->GetComponent<Camera>()->frameColor.a, 0.f) << "it is framed, in the 3D pass under the panels";
  int others = 0;
  Engine::get().forEachObject([&](GameObject& g) {
    Camera* c = g.GetComponent<Camera>();
    if (!c || &g == map) return;
    ++others;
    EXPECT_NE(c->cullingMask & bit, 0) << g.name << " draws it";
  });
  EXPECT_GE(others, 2) << "the chase and viewer cameras at least";
}

TEST_F(EnvironmentScene, CameraButtonCyclesThreeViewsOneFromTheDriversSeat) {
  GameController* gc = load();
  ASSERT_NE(gc, nullptr);
  advance(6.0, 1.0 / 60.0);
  GameObject* bus = gc->buses_[0].get();
  // Turns a camera's place into the bus's own axes, x across and z forward, so the seat test holds
  // whichever way the bus faces.
  auto local = [&](Camera* c) { return bus->transform().InverseTransformPoint(c->transform().position()); };
  std::vector<Camera*> seen;
  // The view is noted before each press, so seen[0] is the view with no press made and seen[3] the
  // one after three.
  for (int press = 0; press <= 3; ++press) {
    Camera* c = shownCamera();
    ASSERT_NE(c, nullptr);
    seen.push_back(c);
    gc->CameraSwitch();
    frames(1, 1.0 / 60.0);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[2], seen[0]);
  EXPECT_EQ(seen[3], seen[0]) << "the fourth press comes back to the first view";
  int seat = 0;
  for (int i = 0; i < 3; ++i) {
    const Vec3 p = local(seen[i]);
    // Within 1.3 of the centre line, 1 to 3 above the bus's origin and 3 to 6 ahead of it.
    if (std::fabs(p.x) < 1.3f && p.y > 1.f && p.y < 3.f && p.z > 3.f && p.z < 6.f) ++seat;
  }
  EXPECT_EQ(seat, 1) << "exactly one view is the driver's seat";
  EXPECT_TRUE(gc->cameraObjs.rccCamera->activeSelf()) << "the chase rig is the first view";
  EXPECT_EQ(&seen[0]->gameObject(), gc->cameraObjs.rccCamera.get());
}

}  // namespace
}  // namespace cb::test
