// The tutorial in a small scene of its own with the real level HUD, level
// controller and bus: the steps in order (a key or tilt for a later step does
// nothing), the ±0.5 g tilt thresholds, the bay that opens 10 s after the
// last tilt, braking in it, the completion a second later and its one save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/anim/Animator.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "session/GameController.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/Tutorial.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// The bay stands 60 units ahead of the start, as the career city's does.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
  {"prefab": "level/controller", "set": [{"component": "GameController", "fields": {
    "buses_": ["BusPlayer/Bus"], "gameObjs": {"tutorial_": "Bay"}}}]},
  {"name": "BusPlayer", "tag": "BusPlayer", "position": [0, 0, -50], "children": [
    {"prefab": "buses/bus0", "name": "Bus", "position": [0, 0.2, 0]}]},
  {"name": "Bay", "active": false, "position": [0, 0, 60],
   "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1.5, 0], "size": [4, 3, 14]}},
     {"type": "Tutorial", "fields": {
       "tutorialAnim": "HUD/Tutorial", "driveAnim": "HUD/Tutorial/DriveAnim", "raceAnim": "HUD/Tutorial/RaceAnim",
       "leftTiltAnim": "HUD/Tutorial/LeftTiltAnim", "rightTiltAnim": "HUD/Tutorial/RightTiltAnim",
       "destPointAnim": "HUD/Tutorial/DestPointAnim", "parkBus": "HUD/Tutorial/ParkBus",
       "brakeAnim": "HUD/Tutorial/BrakeAnim", "startPoint": "Bay/Start", "finalPoint": "Bay/Marker",
       "gamecontroller": "GameController", "driveBt": "HUD/Controls/GearD", "nutralBtn": "HUD/Controls/GearN",
       "sound": "Bay/Sound", "ACCELRATION": "HUD/Tutorial/Tilt/Accel",
       "hideDuringTutorial": ["HUD/Controls/DnrHint"]}}],
   "children": [{"name": "Marker", "active": false}, {"name": "Start", "position": [0, 0, -60]}, {"name": "Sound"}]},
  {"prefab": "level/hud"}
]})";

/// An object by path from a root, shown or not.
GameObject* any(const std::string& path) {
  const auto slash = path.find('/');
  for (auto& r : Engine::get().roots())
    if (r->name == path.substr(0, slash)) return slash == std::string::npos ? r.get() : r->findChild(path.substr(slash + 1));
  return nullptr;
}

class TutorialTest : public EngineTest {
 protected:
  TutorialTest() {
    dir_ = fs::temp_directory_path() / ("citybus_tutorial_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "scenes");
    const fs::path real = engine->assetsDir();
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir_ / e.path().filename());
    std::ofstream(dir_ / "scenes/build.json") << R"({"scenes": ["Tutorial"]})";
    std::ofstream(dir_ / "scenes/Tutorial.json") << kScene;
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{dir_});
    Input::reset();
    GameManager::Instance().resetForTests();
    GameManager::Instance().isTutorial = true;
    GameManager::Instance().isMusic = true;
    EXPECT_EQ(engine->scenes().loadNow("Tutorial"), "");
    gc = GameObject::Find("GameController")->GetComponent<GameController>();
    tut = any("Bay")->GetComponent<Tutorial>();
    bus = GameObject::Find("BusPlayer/Bus");
    advance(2.1);  // the loading cover lifts after 2 s
  }
  ~TutorialTest() override {
    Input::reset();
    GameManager::Instance().resetForTests();
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static bool on(const char* path) {
    GameObject* g = any(path);
    return g && g->activeInHierarchy();
  }
  /// The pointer shown now (the first of the steps that shows), or "".
  static std::string pointer() {
    for (const char* p : {"DriveAnim", "RaceAnim", "LeftTiltAnim", "RightTiltAnim", "DestPointAnim", "ParkBus",
                          "BrakeAnim"})
      if (on((std::string("HUD/Tutorial/") + p).c_str())) return p;
    return "";
  }
  static void key(KeyCode k) {
    Input::setKey(k, true);
    Engine::get().step(0.02);
    Input::setKey(k, false);
    Engine::get().step(0.02);
  }
  static void tilt(float x) {
    Input::setAcceleration({x, 0, -1});
    Engine::get().step(0.02);
    Input::setAcceleration({0, 0, -1});
    Engine::get().step(0.02);
  }
  /// Drive and throttle done by their on-screen controls, the tilt steps by keys.
  void toTheBay() {
    GameObject::Find("HUD/Controls/GearD")->GetComponent<Button>()->Press();
    frames(1);
    tut->raceAnimStop();
    key(KeyCode::Alpha3);
    key(KeyCode::Alpha4);
  }
  void putBusAt(float z) {
    Rigidbody* rb = bus->GetComponent<Rigidbody>();
    const Vec3 p = bus->transform().position();
    bus->transform().setPosition({0.f, p.y, z});
    rb->setVelocity({0, 0, 0});
    frames(3);
  }

  fs::path dir_;
  GameController* gc = nullptr;
  Tutorial* tut = nullptr;
  GameObject* bus = nullptr;
};

TEST_F(TutorialTest, SetUpPutsTheBusAtTheStartInNeutralUnderTheDrivePointer) {
  EXPECT_TRUE(gc->inTutorial());
  EXPECT_FALSE(on("HUD/Loading"));
  EXPECT_TRUE(on("HUD/Tutorial"));
  EXPECT_EQ(pointer(), "DriveAnim");
  EXPECT_FALSE(on("HUD/Controls/DnrHint")) << "the career's hint stays away";
  EXPECT_TRUE(on("HUD/Controls/GearN/Selected")) << "the tutorial starts in neutral";
  EXPECT_NEAR(GameObject::Find("BusPlayer")->transform().position().z, 0.f, 1e-3f);
  EXPECT_TRUE(on("Bay/Sound"));
  // The pointer's hand bobs: its state is the one the pointers play.
  auto* hand = GameObject::Find("HUD/Tutorial/DriveAnim/Hand")->GetComponent<Animator>();
  EXPECT_EQ(hand->playing(), "HandAnimation");
  // The quick-finish key of the career levels does nothing here.
  key(KeyCode::C);
  EXPECT_FALSE(gc->finished());
}

TEST_F(TutorialTest, StepsGoInOrderAndAKeyForALaterStepDoesNothing) {
  key(KeyCode::Alpha4);
  key(KeyCode::Alpha3);
  EXPECT_EQ(pointer(), "DriveAnim") << "the tilt keys do not skip the drive step";
  GameObject::Find("HUD/Controls/GearD")->GetComponent<Button>()->Press();  // a click on D
  frames(1);
  EXPECT_EQ(pointer(), "RaceAnim");
  EXPECT_TRUE(on("HUD/Controls/GearD/Selected"));
  // The throttle, as the keyboard's Up gives it.
  Input::setKey(KeyCode::UpArrow, true);
  frames(5);
  Input::setKey(KeyCode::UpArrow, false);
  EXPECT_EQ(pointer(), "LeftTiltAnim");
  key(KeyCode::Alpha4);
  tilt(0.9f);
  EXPECT_EQ(pointer(), "LeftTiltAnim") << "right before left does nothing";
  key(KeyCode::Alpha3);
  EXPECT_EQ(pointer(), "RightTiltAnim");
  tilt(-0.9f);
  EXPECT_EQ(pointer(), "RightTiltAnim");
  EXPECT_FALSE(on("Bay/Marker"));
  key(KeyCode::Alpha4);
  EXPECT_EQ(pointer(), "DestPointAnim");
  EXPECT_TRUE(on("Bay/Marker"));
  advance(5.0);
  EXPECT_EQ(pointer(), "ParkBus");
  EXPECT_FALSE(tut->islast);
  advance(5.0);
  EXPECT_EQ(pointer(), "");
  EXPECT_TRUE(tut->islast);
}

// The pause panel holds the bay's pointer and its timer: the seconds paused
// do not count towards the 5 s of the pointer, and the overlay steps aside
// for the panel, coming back with the same pointer after it.
TEST_F(TutorialTest, ThePauseHoldsTheBayPointerAndItsTimer) {
  toTheBay();
  ASSERT_EQ(pointer(), "DestPointAnim");
  advance(2.0);
  GameObject::Find("HUD/Pause")->GetComponent<Button>()->Press();
  frames(2);
  ASSERT_TRUE(gc->isPaused);
  EXPECT_FALSE(on("HUD/Tutorial")) << "the pause panel shows alone";
  advance(20.0);
  EXPECT_FALSE(tut->islast);
  gc->GameResume();
  for (int i = 0; i < 500 && gc->isPaused; ++i) frames(1);
  ASSERT_FALSE(gc->isPaused);
  frames(1);
  EXPECT_EQ(pointer(), "DestPointAnim") << "the same pointer after the pause";
  auto* hand = GameObject::Find("HUD/Tutorial/DestPointAnim/Hand")->GetComponent<Animator>();
  EXPECT_EQ(hand->playing(), "HandAnimation") << "its hand bobs on";
  advance(2.8);
  EXPECT_EQ(pointer(), "DestPointAnim") << "only 2 s before the pause and 2.8 s after it count";
  advance(0.3);
  EXPECT_EQ(pointer(), "ParkBus");
  advance(5.1);
  EXPECT_TRUE(tut->islast);
}

// Behind the pause panel nothing the player holds or tilts ends a step: the
// keys, the tilt and the car's own inputs wait for the game to go on, while
// the panel's own buttons still work (RESUME takes the game back). After the
// pause the same input ends the step.
struct PausedInputCase {
  const char* name;
  const char* before;  ///< the pointer the input is given under
  const char* after;   ///< the pointer it leads to once the game runs
  void (*input)();     ///< what the player does, for about half a second
};
void PrintTo(const PausedInputCase& c, std::ostream* os) { *os << c.name; }

void holdKey(KeyCode k) {
  Input::setKey(k, true);
  for (int i = 0; i < 30; ++i) Engine::get().step(0.02);
  Input::setKey(k, false);
  Engine::get().step(0.02);
}
void holdTilt(float x) {
  Input::setAcceleration({x, 0, -1});
  for (int i = 0; i < 30; ++i) Engine::get().step(0.02);
  Input::setAcceleration({0, 0, -1});
  Engine::get().step(0.02);
}

class TutorialPaused : public TutorialTest, public ::testing::WithParamInterface<PausedInputCase> {
 protected:
  /// Ends the steps before `pointer` through the tutorial itself.
  void reach(const std::string& target) {
    if (target == "BrakeAnim") {
      toTheBay();
      advance(10.5);
      putBusAt(60.f);
    }
    if (target != "DriveAnim" && pointer() == "DriveAnim") tut->driveAnimStop();
    if (target != "RaceAnim" && pointer() == "RaceAnim") tut->raceAnimStop();
    if (target == "RightTiltAnim") tut->leftTiltAnimStop();
    ASSERT_EQ(pointer(), target);
  }
  void press(const char* path) {
    GameObject* g = GameObject::Find(path);
    ASSERT_TRUE(g && g->activeInHierarchy()) << path;
    g->GetComponent<Button>()->Press();
  }
};

TEST_P(TutorialPaused, InputBehindThePausePanelEndsNoStep) {
  const PausedInputCase c = GetParam();
  reach(c.before);
  if (HasFatalFailure()) return;
  press("HUD/Pause");
  frames(2);
  ASSERT_TRUE(gc->isPaused);
  c.input();
  EXPECT_FALSE(tut->completed());
  // The overlay is held for the panel: the pointer it comes back with.
  press("HUD/Paused/Box/Resume");
  for (int i = 0; i < 500 && (gc->isPaused || on("HUD/Loading")); ++i) frames(1);
  ASSERT_FALSE(gc->isPaused) << "the pause panel's RESUME works";
  frames(1);
  EXPECT_EQ(pointer(), c.before) << c.name << " behind the pause panel ended the step";
  c.input();
  if (std::string(c.after) == "completed") {
    advance(1.1);
    EXPECT_TRUE(tut->completed());
  } else {
    EXPECT_EQ(pointer(), c.after) << c.name << " after the pause";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TutorialPaused,
    ::testing::Values(PausedInputCase{"Up", "RaceAnim", "LeftTiltAnim", [] { holdKey(KeyCode::UpArrow); }},
                      PausedInputCase{"key 3", "LeftTiltAnim", "RightTiltAnim", [] { holdKey(KeyCode::Alpha3); }},
                      PausedInputCase{"key 4", "RightTiltAnim", "DestPointAnim", [] { holdKey(KeyCode::Alpha4); }},
                      PausedInputCase{"tilt left", "LeftTiltAnim", "RightTiltAnim", [] { holdTilt(-0.9f); }},
                      PausedInputCase{"tilt right", "RightTiltAnim", "DestPointAnim", [] { holdTilt(0.9f); }},
                      PausedInputCase{"Down", "BrakeAnim", "completed", [] { holdKey(KeyCode::DownArrow); }},
                      PausedInputCase{"Space", "BrakeAnim", "completed", [] { holdKey(KeyCode::Space); }}),
    [](const auto& i) {
      std::string n = i.param.name;
      for (char& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

// The tilt steps end at exactly 0.5 g their own way, not a hair before.
struct TiltCase {
  float x;
  bool leftEnds;   ///< tilting x under the tilt-left pointer ends it
};
class TutorialTilt : public TutorialTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(TutorialTilt, LeftEndsAtMinusHalfAndRightAtPlusHalf) {
  const TiltCase c = GetParam();
  tut->driveAnimStop();
  tut->raceAnimStop();
  tilt(c.x);
  EXPECT_EQ(pointer(), c.leftEnds ? "RightTiltAnim" : "LeftTiltAnim");
  if (!c.leftEnds) return;
  // The same magnitude the other way under the tilt-right pointer.
  tilt(-c.x);
  EXPECT_EQ(pointer(), "DestPointAnim");
}

INSTANTIATE_TEST_SUITE_P(Thresholds, TutorialTilt,
                         ::testing::Values(TiltCase{-0.5f, true}, TiltCase{-0.7f, true}, TiltCase{-0.49f, false},
                                           TiltCase{0.5f, false}, TiltCase{0.0f, false}));

TEST_F(TutorialTest, SteeringLeftThenRightEndsTheTiltStepsToo) {
  tut->driveAnimStop();
  Input::setKey(KeyCode::W, true);  // the throttle starts the engine, which steering needs
  frames(5);
  Input::setKey(KeyCode::W, false);
  ASSERT_EQ(pointer(), "LeftTiltAnim");
  Input::setKey(KeyCode::RightArrow, true);
  advance(1.0);
  Input::setKey(KeyCode::RightArrow, false);
  EXPECT_EQ(pointer(), "LeftTiltAnim") << "steering right first does nothing";
  advance(1.0);  // back to the centre
  // Held until the pointer changes, as a player does.
  Input::setKey(KeyCode::A, true);
  advance(2.0);
  Input::setKey(KeyCode::A, false);
  EXPECT_EQ(pointer(), "RightTiltAnim");
  Input::setKey(KeyCode::D, true);
  advance(3.0);
  Input::setKey(KeyCode::D, false);
  EXPECT_EQ(pointer(), "DestPointAnim");
}

TEST_F(TutorialTest, BrakeBeforeTheBayOpensDoesNothing) {
  toTheBay();
  putBusAt(60.f);
  EXPECT_FALSE(on("HUD/Tutorial/BrakeAnim")) << "the bay is not open yet";
  tut->brakeBtnPressed();
  advance(2.0);
  EXPECT_FALSE(tut->completed());
  EXPECT_FALSE(on("HUD/TutorialComplete"));
  advance(8.5);  // the bay opens with the bus still in it
  EXPECT_TRUE(on("HUD/Tutorial/BrakeAnim"));
}

TEST_F(TutorialTest, LeavingTheBayHidesTheBrakePointerAndComingBackShowsIt) {
  toTheBay();
  advance(10.5);
  EXPECT_FALSE(on("HUD/Tutorial/BrakeAnim")) << "the bus is still at the start";
  putBusAt(60.f);
  EXPECT_TRUE(on("HUD/Tutorial/BrakeAnim"));
  putBusAt(20.f);
  EXPECT_FALSE(on("HUD/Tutorial/BrakeAnim"));
  EXPECT_FALSE(tut->isBusinCollider);
  putBusAt(58.f);
  EXPECT_TRUE(on("HUD/Tutorial/BrakeAnim"));
}

TEST_F(TutorialTest, BrakingInTheBayCompletesASecondLaterEvenAfterLeavingAndSavesOnce) {
  toTheBay();
  advance(10.5);
  putBusAt(60.f);
  ASSERT_TRUE(on("HUD/Tutorial/BrakeAnim"));
  // BRAKE as the keyboard's Down gives it.
  Input::setKey(KeyCode::DownArrow, true);
  frames(3);
  Input::setKey(KeyCode::DownArrow, false);
  EXPECT_FALSE(on("HUD/Tutorial/BrakeAnim"));
  putBusAt(20.f);  // out of the bay within the second
  frames(10);
  EXPECT_FALSE(tut->completed());
  EXPECT_FALSE(Prefs::HasKey(keys::Tutorial));
  advance(1.0);
  ASSERT_TRUE(tut->completed());
  EXPECT_TRUE(on("HUD/TutorialComplete"));
  EXPECT_FALSE(on("HUD/Tutorial"));
  EXPECT_EQ(Prefs::GetInt(keys::Tutorial, 0), 1);
  EXPECT_FALSE(GameManager::Instance().isTutorial);
  EXPECT_EQ(Time::timeScale(), 0.f);
  // Saved once: a second completion writes nothing.
  Prefs::SetInt(keys::Tutorial, 0);
  tut->TutorialComplete();
  EXPECT_EQ(Prefs::GetInt(keys::Tutorial, 0), 0);
}

// An input asked for counts when given while its step shows: a throttle still
// held from the drive step (which the first throttle ends) ends the throttle
// step only after a further half second, and at once when pressed again.
struct CarriedCase {
  const char* name;
  KeyCode key;
  bool pressAgain;  ///< let go and press again instead of holding on
  friend void PrintTo(const CarriedCase& c, std::ostream* os) { *os << c.name; }
};
class TutorialCarried : public TutorialTest, public ::testing::WithParamInterface<CarriedCase> {};

TEST_P(TutorialCarried, AThrottleHeldFromTheDriveStepDoesNotEndTheThrottleStepAtOnce) {
  const CarriedCase c = GetParam();
  Input::setKey(c.key, true);
  for (int i = 0; i < 50 && pointer() == "DriveAnim"; ++i) frames(1);
  ASSERT_EQ(pointer(), "RaceAnim") << "the first throttle ends the drive step";
  frames(10);  // 0.2 s more, the throttle still held
  EXPECT_EQ(pointer(), "RaceAnim") << "the throttle held from the drive step ended the throttle step";
  if (c.pressAgain) {
    Input::setKey(c.key, false);
    for (int i = 0; i < 50 && tut->isTutorial && pointer() == "RaceAnim" &&
                    CarSettings::activePlayerVehicle()->throttleInput > 0.f;
         ++i)
      frames(1);
    EXPECT_EQ(pointer(), "RaceAnim") << "letting go ends no step";
    Input::setKey(c.key, true);
    frames(2);
  } else {
    frames(Tutorial::kCarriedHold / 0.02f - 10);
  }
  Input::setKey(c.key, false);
  EXPECT_EQ(pointer(), "LeftTiltAnim");
}

INSTANTIATE_TEST_SUITE_P(Inputs, TutorialCarried,
                         ::testing::Values(CarriedCase{"UpHeldOn", KeyCode::UpArrow, false},
                                           CarriedCase{"WHeldOn", KeyCode::W, false},
                                           CarriedCase{"UpPressedAgain", KeyCode::UpArrow, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// A brake held while rolling into the open bay is a brake the brake pointer
// asks for once it has gone on for half a second under the pointer.
TEST_F(TutorialTest, ABrakeHeldIntoTheBayEndsTheBrakeStepAfterAMoment) {
  toTheBay();
  advance(10.5);
  Input::setKey(KeyCode::Space, true);
  putBusAt(60.f);
  ASSERT_TRUE(on("HUD/Tutorial/BrakeAnim"));
  frames(10);
  EXPECT_TRUE(on("HUD/Tutorial/BrakeAnim")) << "the brake held before the pointer ended its step at once";
  advance(Tutorial::kCarriedHold);
  Input::setKey(KeyCode::Space, false);
  EXPECT_FALSE(on("HUD/Tutorial/BrakeAnim"));
  advance(1.1);
  EXPECT_TRUE(tut->completed());
}

}  // namespace
}  // namespace cb::test
