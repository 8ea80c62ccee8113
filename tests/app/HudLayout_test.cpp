// Every shipped scene with a canvas, laid out at three window sizes, as the
// player meets it: the real ad controller from the splash scene shows its
// banners, the level scenes are played to the driving screen in wheel and in
// button mode, then paused, completed and failed. Nothing interactive may
// overlap, nothing may hang off the screen, text must stand out from its own
// background, no control or timer may sit under a banner slot and no
// creative may show in two slots at once, and text must fit its box as the
// painter's font lays it out. A small canvas checks the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ads/GoogleAdMobController.h"
#include "ads/LocalClock.h"
#include "platform/ads_sdk/AdNetwork.h"
#include "platform/ads_sdk/AdsOverlay.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Screen.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/store/Prefs.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/Tutorial.h"
#include "session/omni.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/physics/Rigidbody.h"
#include "tests/app/LayoutCheck.h"
#include "tests/support/AdsGameFixture.h"
#include "vehicle/onscreen_steer.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

fs::path assetsDir() {
  const char* env = std::getenv("CITYBUS_ASSETS");
  // Listing the cases at build time runs without the variable: the source tree's.
  return env ? fs::path(env) : fs::path(CITYBUS_SOURCE_ASSETS);
}

/// Every shipped scene (a scene without a canvas, prefabs included, is skipped
/// once loaded).
std::vector<std::string> shippedScenes() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(assetsDir() / "scenes", ec))
    if (e.path().extension() == ".json" && e.path().stem() != "build") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct WindowSize {
  int w, h;
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "\n  " + x;
  return s;
}

class LayoutFixture : public AdsGameTest {
 protected:
  LayoutFixture() {
    GameManager::Instance().isClassicMode = true;
    omni::reset();
  }
  ~LayoutFixture() override {
    engine.reset();
    Screen::width = 1280;
    Screen::height = 720;
    omni::reset();
  }
  /// Frames of 1/60 s, stopping early when another scene takes over.
  void run(double seconds) {
    const std::string scene = SceneManager::GetActiveSceneName();
    for (int i = 0; i < static_cast<int>(seconds * 60) && SceneManager::GetActiveSceneName() == scene; ++i)
      frames(1, 1.0 / 60.0);
  }
  void expectClean(const std::string& what) {
    const LayoutReport r = checkLayout();
    EXPECT_TRUE(r.faults.empty()) << what << ":" << joined(r.faults);
  }
  GameController* controller() {
    GameObject* g = GameObject::Find("GameController");
    return g ? g->GetComponent<GameController>() : nullptr;
  }
  /// The game as launched: the splash scene brings the ad controller and
  /// hands over to the menu; then `scene` is loaded.
  void open(const std::string& scene) {
    ASSERT_EQ(engine->scenes().loadNow("splash"), "");
    if (scene == "splash") return run(1.0);
    run(3.0);
    ASSERT_EQ(engine->scenes().loadNow(scene), "");
  }
};

class ShippedLayout : public LayoutFixture,
                      public ::testing::WithParamInterface<std::tuple<std::string, WindowSize>> {};

TEST_P(ShippedLayout, NothingOverlapsHidesOrFadesIntoItsBackground) {
  const auto& [scene, size] = GetParam();
  Screen::width = size.w;
  Screen::height = size.h;
  open(scene);
  if (HasFatalFailure()) return;
  bool canvas = false;
  Engine::get().forEachObject([&](GameObject& g) { canvas = canvas || g.GetComponent<Canvas>(); });
  if (!canvas) GTEST_SKIP() << scene << " has no canvas";
  if (!controller()) {
    run(3.0);
    expectClean(scene + " as it opens");
    return;
  }
  // A level: the driving screen in each on-screen control mode.
  for (int mode : {0, 1}) {
    GameManager::Instance().Controls = mode;
    Prefs::SetInt("controls", mode);  // the level applies the saved choice
    ASSERT_EQ(engine->scenes().loadNow(scene), "");
    run(7.0);
    expectClean(scene + (mode == 0 ? " driving with the wheel" : " driving with the buttons"));
    if (mode == 1) continue;
    GameController* gc = controller();
    gc->GamePaused();
    run(1.5);
    expectClean(scene + " paused");
    gc->GameResume();
    run(0.5);
    gc->GameComplete();
    run(2.0);
    expectClean(scene + " level complete");
  }
  ASSERT_EQ(engine->scenes().loadNow(scene), "");
  run(7.0);
  controller()->GameOver();
  run(2.0);
  expectClean(scene + " level failed");
}

INSTANTIATE_TEST_SUITE_P(
    EveryCanvasScene, ShippedLayout,
    ::testing::Combine(::testing::ValuesIn(shippedScenes()),
                       ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}, WindowSize{800, 600})),
    [](const auto& i) {
      return std::get<0>(i.param) + "_" + std::to_string(std::get<1>(i.param).w) + "x" +
             std::to_string(std::get<1>(i.param).h);
    });

// The result panel of a parking course as the player meets it, with the
// big banner that follows the result at the bottom left: centred on a wide
// screen, wholly on screen everywhere, and on a narrower one (4:3, 16:10)
// moved right only as far as the banner needs.
class ResultPanelLayout : public LayoutFixture, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(ResultPanelLayout, TheResultSitsInTheMiddleClearOfTheBigBanner) {
  const WindowSize size = GetParam();
  Screen::width = size.w;
  Screen::height = size.h;
  open("BusParkingMode");
  if (HasFatalFailure()) return;
  run(7.0);
  ASSERT_TRUE(controller());
  GameObject* ok = GameObject::Find("HUD/Instructions/Box/Ok");
  ASSERT_TRUE(ok && ok->activeInHierarchy()) << "the course opens with its HOW TO PLAY";
  ok->GetComponent<Button>()->Press();
  run(1.0);
  controller()->GameComplete();
  run(6.0);  // the interstitial plays and closes, then the big banner shows
  const float W = static_cast<float>(size.w), H = static_cast<float>(size.h);
  std::optional<Rect> banner;
  for (const auto& b : ads::MobileAds::network().bannersOnScreen())
    if (b.position == ads::AdPosition::BottomLeft) {
      const Rect r = ads::bannerRect(b.position, b.size, size.w, size.h);
      banner = Rect{r.x, H - r.y - r.height, r.width, r.height};  // bottom-left origin
    }
  ASSERT_TRUE(banner) << "the big banner follows the result";
  GameObject* boxObj = GameObject::Find("HUD/LevelComplete/Box");
  ASSERT_TRUE(boxObj && boxObj->activeInHierarchy());
  const Rect box = boxObj->GetComponent<RectTransform>()->screenRect();
  EXPECT_GE(box.x, 0.f);
  EXPECT_LE(box.xMax(), W);
  EXPECT_GE(box.y, 0.f);
  EXPECT_LE(box.yMax(), H);
  const Rect under = box.intersect(*banner);
  EXPECT_LE(under.width * under.height, 1.f) << "the box reaches under the big banner";
  EXPECT_NEAR(box.center().y, H / 2, 1.f);
  if (W / H >= 16.f / 9.f - 1e-3f)
    EXPECT_NEAR(box.center().x, W / 2, 1.f) << "centred on a wide screen";
  else
    EXPECT_NEAR(box.x, banner->xMax() + 20.f * H / 720.f, 1.f) << "only as far right as the banner needs";
  expectClean("parking result panel");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResultPanelLayout,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}, WindowSize{800, 600},
                                           WindowSize{1280, 800}),
                         [](const auto& i) { return std::to_string(i.param.w) + "x" + std::to_string(i.param.h); });

// The tutorial as a first-time player meets it: every pointer's card and
// arrow on screen, its text fitting and readable, nothing covering the
// controls it points at; then the completion panel.
class TutorialLayout : public LayoutFixture, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(TutorialLayout, EveryPointerReadsWellAndLeavesTheControlsFree) {
  Screen::width = GetParam().w;
  Screen::height = GetParam().h;
  ASSERT_EQ(engine->scenes().loadNow("splash"), "");
  run(3.0);  // the ad controller comes along, the menu opens
  GameManager::Instance().isTutorial = true;  // the menu's TUTORIAL card
  ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
  run(2.5);
  GameObject* bay = GameObject::Find("TutorialBay");
  ASSERT_TRUE(bay);
  Tutorial* t = bay->GetComponent<Tutorial>();
  expectClean("the drive pointer");
  t->driveAnimStop();
  run(0.3);
  expectClean("the throttle pointer");
  t->raceAnimStop();
  run(0.3);
  expectClean("the steer-left pointer");
  t->leftTiltAnimStop();
  run(0.3);
  expectClean("the steer-right pointer");
  t->rightTiltAnimStop();
  run(0.3);
  expectClean("the bay pointer");
  run(5.2);
  expectClean("the park notice");
  run(5.0);
  CarController* car = CarSettings::activePlayerVehicle();
  ASSERT_TRUE(car);
  const Vec3 at = bay->transform().position();
  car->transform().setPosition({at.x, car->transform().position().y, at.z});
  car->rigid()->setVelocity({0, 0, 0});
  run(0.3);
  ASSERT_TRUE(t->isBusinCollider);
  expectClean("the brake pointer");
  t->brakeBtnPressed();
  run(1.5);
  ASSERT_TRUE(t->completed());
  expectClean("tutorial complete");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TutorialLayout,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}, WindowSize{800, 600}),
                         [](const auto& i) { return std::to_string(i.param.w) + "x" + std::to_string(i.param.h); });

// The wheel shows only in wheel mode.
TEST_F(LayoutFixture, WheelIsShownInWheelModeAndHiddenInTheOthers) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    GameManager::Instance().Controls = mode;
    Prefs::SetInt("controls", mode);  // the level applies the saved choice
    ASSERT_EQ(engine->scenes().loadNow("Environment"), "");
    run(7.0);
    const LayoutReport r = checkLayout();
    int wheels = 0;
    for (const auto& e : r.interactive) wheels += e.path.find("(wheel)") != std::string::npos;
    EXPECT_EQ(wheels, mode == 0 ? 1 : 0);
  }
}

// The check itself: a clean canvas passes; a button moved onto another, off
// the screen, given a label in its own colour or more text than its box holds
// (measured with the painter's font) fails.
const char* kCanvas = R"({"objects": [{"name": "C", "components": [{"type": "Canvas"},
   {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}], "children": [
  {"name": "A", "components": [
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200], "sizeDelta": [120, 60]}},
     {"type": "Image", "fields": {"color": "#2b6cb0"}}, {"type": "Button"}],
   "children": [{"name": "L", "components": [
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     {"type": "Text", "fields": {"text": "GO", "color": "#ffffff"}}]}]},
  {"name": "B", "components": [
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [500, 200], "sizeDelta": [120, 60]}},
     {"type": "Image", "fields": {"color": "#2b6cb0"}}, {"type": "Button"}]}
]}]})";

TEST_F(LayoutFixture, CheckFindsOverlapOffScreenAndLowContrast) {
  loadSceneText(kCanvas);
  frames(1);
  EXPECT_TRUE(checkLayout().faults.empty()) << joined(checkLayout().faults);
  EXPECT_EQ(checkLayout().interactive.size(), 2u);
  auto* b = GameObject::Find("C/B")->GetComponent<RectTransform>();
  b->anchoredPosition = {240, 210};
  frames(1);
  ASSERT_EQ(checkLayout().faults.size(), 1u);
  EXPECT_EQ(checkLayout().faults[0].rfind("overlap: C/A", 0), 0u) << checkLayout().faults[0];
  b->anchoredPosition = {1260, 200};
  frames(1);
  ASSERT_EQ(checkLayout().faults.size(), 1u);
  EXPECT_EQ(checkLayout().faults[0].rfind("off the screen: C/B", 0), 0u) << checkLayout().faults[0];
  b->anchoredPosition = {500, 200};
  GameObject::Find("C/A")->GetComponent<Image>()->color = {1, 1, 1, 1};
  frames(1);
  ASSERT_EQ(checkLayout().faults.size(), 1u);
  EXPECT_EQ(checkLayout().faults[0].rfind("low contrast: C/A/L", 0), 0u) << checkLayout().faults[0];
  GameObject::Find("C/A")->GetComponent<Image>()->color = {0.17f, 0.42f, 0.69f, 1};
  GameObject::Find("C/A/L")->GetComponent<Text>()->text = "START THE ENGINE NOW";  // three lines in a 60 px box
  frames(1);
  ASSERT_EQ(checkLayout().faults.size(), 1u);
  EXPECT_EQ(checkLayout().faults[0].rfind("text does not fit: C/A/L", 0), 0u) << checkLayout().faults[0];
  EXPECT_NEAR(contrastRatio({1, 1, 1, 1}, {0, 0, 0, 1}), 21.f, 1e-3f);
}

}  // namespace
}  // namespace cb::test
