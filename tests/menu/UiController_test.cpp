// The menu controller on the shipped menu scene: the start-up restore, the
// control and mode choices, the back key and the background audio.
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Slider.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

// Starts the menu with different saved choices and checks that the saved keys, the GameManager
// fields and the marks in the settings panel end up as expected. Some choices are made by tapping
// and others by calling the controller directly, which reaches a state without walking through the
// panels. The timed cases, for the missing-pad notice, the back key and the background audio, step
// game time to just before or just after each event, so added waits shift what they measure.
constexpr const char* kSettings = "Canvas/SettingPanel/Box";

TEST_F(MenuTest, FreshInstallSelectsTheWheelCareerFullSensitivityAndSound) {
  openMenu();
  const GameManager& gm = GameManager::Instance();
  EXPECT_TRUE(Prefs::HasKey(keys::Controls));
  // The default of -1 tells a saved 0 from a key that was never written.
  EXPECT_EQ(Prefs::GetInt(keys::Controls, -1), 0);
  EXPECT_EQ(gm.Controls, 0);
  EXPECT_FLOAT_EQ(gm.gyroSensitivity_, 1.f);
  EXPECT_TRUE(gm.isClassicMode);
  EXPECT_FALSE(gm.isParkingMode);
  EXPECT_TRUE(gm.isSound);
  EXPECT_TRUE(at(std::string(kSettings) + "/Steering/On")->activeSelf());
  EXPECT_FALSE(at(std::string(kSettings) + "/Tilt/On")->activeSelf());
  EXPECT_TRUE(shown("Canvas/HomePanel"));
  EXPECT_FALSE(shown("Canvas/Loading"));
  // The start-up must have saved item 0 of each kind as 1.
  for (const char* kind : {"color", "tyre", "steering", "sticker", "horn"})
    EXPECT_EQ(Prefs::GetInt(keys::Part(kind, 0)), 1) << kind;
}

TEST_F(MenuTest, SavedViewerModeWithoutAPadFallsBackToTheWheel) {
  Prefs::SetInt(keys::Controls, 3);
  Input::setJoysticks({});
  // Loads the scene directly because openMenu() would already use up the 0.1 s before the notice.
  // The clock here reads 0.02 s, then 0.14 s with the notice up, 1.14 s with the wheel chosen and
  // 1.64 s with the notice gone.
  ASSERT_EQ(engine->scenes().loadNow("menu"), "");
  frames(1, 0.02);
  const GameManager& gm = GameManager::Instance();
  EXPECT_TRUE(gm.isVRmode);
  GameObject* notice = at("Canvas/controlSelectionPanel/NoPad");
  EXPECT_FALSE(notice->activeSelf());
  advance(0.12);
  EXPECT_TRUE(notice->activeSelf()) << "the notice comes 0.1 s after start";
  // The notice alone changes nothing; the saved 3 stays until the fallback a second later.
  EXPECT_EQ(Prefs::GetInt(keys::Controls), 3);
  advance(1.0);
  EXPECT_EQ(Prefs::GetInt(keys::Controls), 0) << "1 s later the wheel is chosen";
  EXPECT_EQ(gm.Controls, 0);
  EXPECT_FALSE(gm.isVRmode);
  EXPECT_TRUE(at(std::string(kSettings) + "/Steering/On")->activeSelf());
  advance(0.5);
  EXPECT_FALSE(notice->activeSelf()) << "and the notice goes after 1.5 s";
}

TEST_F(MenuTest, ViewerModeWithAPadIsKept) {
  // The pad has to be there before the menu opens and the mode is chosen; without one the choice
  // falls back to the wheel.
  Input::setJoysticks({"Test pad"});
  openMenu();
  tap("Canvas/HomePanel/Settings");
  tap(std::string(kSettings) + "/Viewer");
  const GameManager& gm = GameManager::Instance();
  EXPECT_TRUE(gm.isVRmode);
  EXPECT_TRUE(gm.isGamePad);
  EXPECT_EQ(Prefs::GetInt(keys::Controls), 3);
  EXPECT_TRUE(at(std::string(kSettings) + "/Viewer/On")->activeSelf());
  // Input is static, so the pad list is emptied again for whatever runs next.
  Input::setJoysticks({});
}

TEST_F(MenuTest, ParkingResetsTheControlsButKeepsTheToggleMarks) {
  openMenu();
  // Tilt and the viewer flag are set first so that the reset has something to undo.
  ui().tiltOn();
  GameManager::Instance().isVRmode = true;
  ui().ModeSelect(1);
  const GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.Controls, 0);
  EXPECT_EQ(Prefs::GetInt(keys::Controls), 0);
  EXPECT_FALSE(gm.isVRmode);
  EXPECT_FALSE(gm.isGamePad);
  EXPECT_TRUE(gm.isParkingMode);
  EXPECT_EQ(Prefs::GetInt(keys::CMode), 1);
  // After parking is chosen, the marks and the controls disagree on purpose: Controls is 0, the
  // wheel, while Tilt is still the lit mark.
  EXPECT_TRUE(at(std::string(kSettings) + "/Tilt/On")->activeSelf()) << "the marks stay";
  EXPECT_FALSE(at(std::string(kSettings) + "/Steering/On")->activeSelf());
}

TEST_F(MenuTest, TheSliderClearsTheViewerFlagsOnly) {
  openMenu();
  ui().tapOn();
  GameManager& gm = GameManager::Instance();
  gm.isVRmode = gm.isGamePad = true;
  tap("Canvas/HomePanel/Settings");
  tap(std::string(kSettings) + "/Tilt");
  at(std::string(kSettings) + "/Sensitivity/Slider")->GetComponent<Slider>()->setValue(2.f);
  // Sets the flags again and saves control 1 by hand, so that only the second slider move, from 2
  // to 2.5, is judged. The Tilt tap and the first move cannot account for the result.
  gm.isVRmode = gm.isGamePad = true;
  Prefs::SetInt(keys::Controls, 1);
  at(std::string(kSettings) + "/Sensitivity/Slider")->GetComponent<Slider>()->setValue(2.5f);
  EXPECT_FLOAT_EQ(gm.gyroSensitivity_, 2.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::Sensitivity), 2.5f);
  EXPECT_FALSE(gm.isVRmode);
  EXPECT_FALSE(gm.isGamePad);
  EXPECT_EQ(Prefs::GetInt(keys::Controls), 1) << "the slider leaves the control choice alone";
}

TEST_F(MenuTest, TheBackKeyOpensTheExitDialogOnlyFromHome) {
  openMenu();
  advance(1.6);  // the back key is armed 1.51 s into the menu
  Input::setKey(KeyCode::Escape, true);
  frames(1);
  Input::setKey(KeyCode::Escape, false);
  advance(0.5);
  EXPECT_TRUE(shown("Canvas/ExitPanel"));
  tap("Canvas/ExitPanel/Box/No");
  EXPECT_TRUE(shown("Canvas/HomePanel"));
  EXPECT_FALSE(shown("Canvas/ExitPanel"));

  // The key opened the popup a moment ago, so it is known to be armed; only the change of screen
  // can silence it now.
  tap("Canvas/HomePanel/Play");  // the showroom: the back key does nothing here
  ASSERT_TRUE(shown("Canvas/BusInfoPanel"));
  Input::setKey(KeyCode::Escape, true);
  frames(1);
  Input::setKey(KeyCode::Escape, false);
  advance(0.5);
  EXPECT_FALSE(shown("Canvas/ExitPanel"));
  EXPECT_TRUE(shown("Canvas/BusInfoPanel"));
}

TEST_F(MenuTest, TheBackKeyIsIgnoredWhileTheDailyRewardIsOpen) {
  openMenu();
  // Waits past the arming time, so that the open panel is the only reason for the key to be
  // ignored.
  advance(1.6);  // armed
  at("Canvas/DailyRewardPanel")->SetActive(true);
  Input::setKey(KeyCode::Escape, true);
  frames(1);
  Input::setKey(KeyCode::Escape, false);
  advance(0.5);
  EXPECT_FALSE(shown("Canvas/ExitPanel"));
}

TEST_F(MenuTest, MusicOffAtStartRunsNoBackgroundRoutine) {
  Prefs::SetInt(keys::Music, 1);
  openMenu();
  EXPECT_FALSE(ui().backgroundAudioRunning());
  // Twice the 1 s after which the first sound would come if the routine were running.
  advance(2.0);
  EXPECT_FALSE(ui().bgMusic->isPlaying());
  // Changing the saved key starts nothing by itself; offLoading() is what starts the routine here.
  // Its 1 s wait counts from that call: silent at 0.9 s, playing at 1.1 s.
  Prefs::SetInt(keys::Music, 0);
  ui().offLoading();
  EXPECT_TRUE(ui().backgroundAudioRunning());
  advance(0.9);
  EXPECT_FALSE(ui().bgMusic->isPlaying()) << "the first sound comes 1 s later";
  advance(0.2);
  EXPECT_TRUE(ui().bgMusic->isPlaying());
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// Music on: 1 s after the menu starts the music plays softly under the spoken
// instruction, full once the instruction is over, and both start again 55 s
// after the first.
TEST_F(MenuTest, TheBackgroundMusicCyclesEveryFiftyFiveSeconds) {
  openMenu();
  ASSERT_TRUE(ui().backgroundAudioRunning());
  AudioSource& music = *ui().bgMusic;
  AudioSource& voice = *ui().bgInstruction;
  // The menu is now about 1.1 s old, just past the first sound at 1 s.
  advance(1.0);
  ASSERT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume, 0.3f);
  EXPECT_TRUE(voice.isPlaying());
  // Guards the next step: a longer instruction clip would still be playing there, and the volume
  // check would fail for the wrong reason.
  ASSERT_LT(voice.clip->length(), 24.f) << "the instruction ends before the music is raised";
  advance(24.5);
  EXPECT_FLOAT_EQ(music.volume, 1.f);
  EXPECT_FALSE(voice.isPlaying());
  // About 56.6 s into the menu. The first sound came at 1 s, so the second cycle began at 56 s and
  // has run for 0.6 s.
  advance(31.0);  // just over 55 s after the first sound: the cycle began again
  EXPECT_FLOAT_EQ(music.volume, 0.3f);
  EXPECT_TRUE(voice.isPlaying());
}

}  // namespace
}  // namespace cb::test
