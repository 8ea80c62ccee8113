// The level HUD and controller prefabs on their own, as a parking or event
// scene would place them: they wire together without the city, and every
// HUD path the autopilot follows is in the prefab.
#include "app/lib/LevelHud.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "session/GameController.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

class LevelHudPrefab : public EngineTest {
 protected:
  void SetUp() override {
    loadSceneText(R"({"objects": [{"prefab": "level/controller"}, {"prefab": "level/hud"}]})");
  }
};

TEST_F(LevelHudPrefab, EveryPathTheAutopilotFollowsIsInThePrefab) {
  GameObject* root = GameObject::Find(level_hud::kRoot);
  ASSERT_NE(root, nullptr);
  for (const char* p : level_hud::kAll) EXPECT_NE(root->findChild(p), nullptr) << p;
  for (const char* p : {level_hud::InstructionOk, level_hud::EngineButton, level_hud::DriveGear, level_hud::Next,
                        level_hud::Restart})
    EXPECT_NE(root->findChild(p)->GetComponent<Button>(), nullptr) << p;
}

TEST_F(LevelHudPrefab, TheControllerIsWiredToTheHudAndItsButtonsToTheController) {
  GameObject* g = GameObject::Find("GameController");
  ASSERT_NE(g, nullptr);
  auto* gc = g->GetComponent<GameController>();
  ASSERT_NE(gc, nullptr);
  GameObject* root = GameObject::Find(level_hud::kRoot);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(gc->gamepopup.levelComplete.get(), root->findChild(level_hud::LevelComplete));
  EXPECT_EQ(gc->gamepopup.levelFailed.get(), root->findChild(level_hud::LevelFailed));
  EXPECT_EQ(gc->gameObjs.screenControls.get(), root->findChild(level_hud::Controls));
  EXPECT_EQ(gc->sounds.btnSound.get() ? &gc->sounds.btnSound->gameObject() : nullptr, g->findChild("Click"));
  // The result panel's NEXT calls the scene's controller.
  auto* next = root->findChild(level_hud::Next)->GetComponent<Button>();
  ASSERT_NE(next, nullptr);
  ASSERT_FALSE(next->onClick.bindings.empty());
  EXPECT_EQ(next->onClick.bindings.front().target.get(), g);
}

}  // namespace
}  // namespace cb::test
