// The developer aids: the frame-rate displays (one FPSDebug per scene, the
// texts they write), the screenshot key's numbering and folder, the five-tap
// detector and the test values a level scene applies at set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenCapture.h"
#include "platform/store/DataDir.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/FPSDebug.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/TapDetector.h"
#include "session/TestingObjs.h"
#include "session/screenshot.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

class Diagnostics : public EngineTest {
 protected:
  Diagnostics() {
    Input::reset();
    ScreenCapture::take();
    GameManager::Instance().resetForTests();
  }
  ~Diagnostics() override {
    Input::reset();
    ScreenCapture::take();
    FPSDebug::instanceRef = nullptr;
  }
};

TEST_F(Diagnostics, ASecondFPSDebugDestroysItsOwnObjectWhenItWakes) {
  GameObject* a = GameObject::Create("Fps");
  auto* first = a->AddComponent<FPSDebug>();
  GameObject* b = GameObject::Create("Fps2");
  Ref<GameObject> second = b;
  b->AddComponent<FPSDebug>();
  EXPECT_FALSE(second) << "the second display's object is gone at once";
  EXPECT_EQ(FPSDebug::instanceRef.get(), first);
  frames(3);
  EXPECT_EQ(FPSDebug::instanceRef.get(), first);
}

TEST_F(Diagnostics, TheDisplaysWriteTheirPatterns) {
  GameObject* g = GameObject::Create("Fps");
  auto* ms = GameObject::Create("Ms", g)->AddComponent<Text>();
  auto* smooth = GameObject::Create("Smooth", g)->AddComponent<Text>();
  auto* plain = GameObject::Create("Plain", g)->AddComponent<Text>();
  auto* d = g->AddComponent<FPSDebug>();
  d->MsText_ = ms;
  d->fpsText = smooth;
  g->AddComponent<FpsMs>()->FPS = plain;
  frames(300, 1.0 / 50);  // six seconds at 50 frames a second
  EXPECT_EQ(ms->text, "20 msf\n(50 FPS)");
  // Whole frames per second rounded up, from a smoothed frame time that nears 20 ms from below.
  EXPECT_TRUE(smooth->text == "50" || smooth->text == "51") << smooth->text;
  EXPECT_EQ(plain->text, "50 fps");
}

TEST(FpsText, MillisecondsUseHashDotHashAndFramesRoundHalfToEven) {
  struct Case {
    float fps;
    const char* text;
  };
  for (Case c : {Case{60.f, "16.7 msf\n(60 FPS)"}, Case{50.f, "20 msf\n(50 FPS)"},
                 Case{2000.f, ".5 msf\n(2000 FPS)"}, Case{62.5f, "16 msf\n(62 FPS)"},
                 Case{63.5f, "15.7 msf\n(64 FPS)"}, Case{0.f, " msf\n(0 FPS)"}})
    EXPECT_EQ(FPSDebug::msfText(c.fps), c.text) << c.fps;
}

class Screenshots : public Diagnostics {
 protected:
  Screenshots() {
    dir = std::filesystem::temp_directory_path() /
          ("citybus-shots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    setActiveDataDir(dir);
    // Requests stay queued for a front end to take, as with a window.
    if (auto* rs = engine->system<RenderSystem>()) rs->hasDisplay = true;
  }
  ~Screenshots() override {
    setActiveDataDir({});
    std::filesystem::remove_all(dir);
  }
  // One run of the game: a scene with the screenshot key, Space pressed `n` times.
  std::vector<ScreenCapture::Request> run(int n) {
    GameObject* g = GameObject::Create("Shots");
    g->AddComponent<screenshot>();
    frames(1);
    std::vector<ScreenCapture::Request> out;
    for (int i = 0; i < n; ++i) {
      Input::setKey(KeyCode::Space, true);
      frames(1);
      Input::setKey(KeyCode::Space, false);
      frames(1);
      for (auto& r : ScreenCapture::take()) {
        std::ofstream(r.path) << "png";  // what the front end writes at the frame's end
        out.push_back(r);
      }
    }
    DestroyImmediate(g);
    return out;
  }
  std::filesystem::path dir;
};

TEST_F(Screenshots, TheFirstOfAFreshInstallIsScreenshot1InTheDataFoldersScreenshots) {
  const auto shots = run(1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].path, (dir / "screenshots" / "Screenshot1.png").string());
  EXPECT_EQ(shots[0].superSize, screenshot::kSuperSize);
  EXPECT_EQ(Prefs::GetInt(keys::Screens), 1);
}

TEST_F(Screenshots, NumberingGoesOnAcrossRunsAndNeverOverwritesAFile) {
  run(2);
  // A new run: the saved number goes on.
  auto next = run(1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].path, (dir / "screenshots" / "Screenshot3.png").string());
  // The saved number lost (a fresh settings file) with the pictures still there:
  // the next one goes past them instead of writing over Screenshot1.png.
  Prefs::SetInt(keys::Screens, 0);
  next = run(1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].path, (dir / "screenshots" / "Screenshot4.png").string());
  EXPECT_EQ(Prefs::GetInt(keys::Screens), 4);
}

TEST(SuperSize, SixteenTimesIsCappedByTheGpuAndAPixelBudget) {
  struct Case {
    int requested, w, h, maxSide, want;
  };
  for (Case c : {Case{16, 1280, 720, 16384, 3}, Case{16, 1920, 1080, 16384, 2}, Case{16, 640, 360, 16384, 6},
                 Case{16, 640, 360, 2048, 3}, Case{16, 3840, 2160, 16384, 1}, Case{1, 1280, 720, 16384, 1},
                 Case{16, 7680, 4320, 4096, 1}, Case{0, 320, 240, 16384, 1}}) {
    const int s = ScreenCapture::fitSuperSize(c.requested, c.w, c.h, c.maxSide);
    EXPECT_EQ(s, c.want) << c.requested << "x of " << c.w << "x" << c.h << " on " << c.maxSide;
  }
}

TEST_F(Diagnostics, FiveQuickTapsAreReportedFromTheFifthOn) {
  auto* t = GameObject::Create("TapArea")->AddComponent<TapDetector>();
  frames(30);  // game time past the first threshold
  for (int i = 0; i < 6; ++i) {
    t->OnButtonTap();
    frames(10);  // 0.2 s
    EXPECT_EQ(t->tapCount, i + 1);
  }
  frames(40);  // 0.8 s: too slow, counting starts again
  t->OnButtonTap();
  EXPECT_EQ(t->tapCount, 1);
}

TEST_F(Diagnostics, TestValuesWithoutExtraChangeModesButNotLevelOrBus) {
  GameManager& gm = GameManager::Instance();
  gm.CLevel = 6;
  gm.bus.number = 1;
  Prefs::SetInt(keys::SelectedBus, 1);
  TestingObjs t;
  t.isTesting = true;
  t.isClassicMode = true;
  t.isSound = true;
  t.isMusic = true;
  t.Levelno = 3;
  t.Busno = 2;
  t.SetInspecterValues();
  EXPECT_TRUE(gm.isClassicMode && gm.isSound && gm.isMusic);
  EXPECT_FALSE(gm.isParkingMode || gm.isEvent || gm.isVRmode || gm.isTutorial);
  EXPECT_EQ(gm.CLevel, 6);
  EXPECT_EQ(gm.bus.number, 1);
  EXPECT_EQ(Prefs::GetInt(keys::SelectedBus), 1);

  t.isExtra = true;
  t.isParkingmode = true;
  t.SetInspecterValues();
  EXPECT_EQ(gm.PLevel, 3) << "parking: the parking level";
  EXPECT_EQ(gm.CLevel, 6);
  EXPECT_EQ(gm.bus.number, 2);
  EXPECT_EQ(Prefs::GetInt(keys::SelectedBus), 2);

  TestingObjs off = t;
  off.isTesting = false;
  off.isParkingmode = false;
  off.SetInspecterValues();
  EXPECT_TRUE(gm.isParkingMode) << "nothing applied with isTesting off";
}

}  // namespace
}  // namespace cb::test
