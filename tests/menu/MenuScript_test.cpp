// The menu's second script on the shipped menu scene: the music and sound
// switches (and what the mixer makes of them), the armed back key and its
// exit popup, the privacy canvas and the viewer-mode quick starts.
#include <gtest/gtest.h>

#include <string>

#include "menu/menu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/net/Ipv4.h"
#include "platform/net/UdpSocket.h"
#include "platform/store/Prefs.h"
#include "remote/NetworkHandler.h"
#include "remote/RemoteLinkSettings.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

// Opens the real menu scene, works it with taps and key presses, and reads the outcome from
// GameManager, Prefs, the panels and the mixer volumes. Saved values are written before
// openMenu(), so that the start-up finds them. The helpers step game time by hand, so a delay is
// checked by stopping short of it and then going past it. The viewer-mode cases run on until the
// level scene has loaded or a notice has come and gone.
constexpr const char* kBox = "Canvas/SettingPanel/Box";
constexpr const char* kExit = "Canvas/ExitPanel";
constexpr const char* kViewer = "Canvas/ViewerScreen";
constexpr const char* kRemote = "Canvas/RemoteScreen";

class MenuScript : public MenuTest {
 protected:
  // Call it only after openMenu(): EXPECT_TRUE records a missing instance but does not return, and
  // the next line dereferences it.
  menu& script() {
    menu* m = menu::instance.get();
    EXPECT_TRUE(m);
    return *m;
  }
  // Reads the mark's own active flag, so it can be asked while the settings panel is closed.
  bool mark(const char* toggle) { return at(std::string(kBox) + "/" + toggle + "/On")->activeSelf(); }
  void openSettings() { tap("Canvas/HomePanel/Settings"); }
  // Press and release each get a frame of their own, so the menu sees both. The half second
  // afterwards lets the exit popup open before the caller looks.
  void backKey() {
    Input::setKey(KeyCode::Escape, true);
    frames(1);
    Input::setKey(KeyCode::Escape, false);
    frames(1);
    advance(0.5);
  }
  AudioSource& music() { return *at("UiController/Music")->GetComponent<AudioSource>(); }
};

// Neither key is written here, so this covers the defaults: each mark must agree with its
// GameManager flag.
TEST_F(MenuScript, AFreshInstallHasMusicAndSoundOn) {
  openMenu();
  const GameManager& gm = GameManager::Instance();
  EXPECT_TRUE(gm.isMusic);
  EXPECT_TRUE(gm.isSound);
  EXPECT_TRUE(mark("Music"));
  EXPECT_TRUE(mark("Sound"));
  EXPECT_FLOAT_EQ(music().volume, 1.f);
}

// "sound": 1 is off, any other value on; a toggle from anything but 0 saves 0.
struct SoundCase {
  // Row {2, 0, 1}: 2 counts as on, the first tap saves 0 and the sound stays on, and only the
  // second tap saves 1 and mutes it.
  int saved;
  int afterOne, afterTwo;
};
class SoundToggle : public MenuScript, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundToggle, FollowsTheSavedKeyAndTheMixerHearsIt) {
  Prefs::SetInt(keys::Sound, GetParam().saved);
  openMenu();
  const GameManager& gm = GameManager::Instance();
  // Compares the four places that hold the switch: saved key, game flag, mark and mixer. The mixer
  // is read a frame later, after the menu has had an update in which to pass the value on.
  auto check = [&](int value) {
    const bool on = value != 1;
    EXPECT_EQ(Prefs::GetInt(keys::Sound), value);
    EXPECT_EQ(gm.isSound, on) << "sound " << value;
    EXPECT_EQ(mark("Sound"), on) << "sound " << value;
    frames(1);
    EXPECT_FLOAT_EQ(AudioListener::effectsVolume, on ? 1.f : 0.f) << "sound " << value;
  };
  openSettings();
  // Checked before the first tap, which also proves that opening the menu leaves an odd saved
  // value such as 2 as it was.
  check(GetParam().saved);
  tap(std::string(kBox) + "/Sound", 0.1);
  check(GetParam().afterOne);
  tap(std::string(kBox) + "/Sound", 0.1);
  check(GetParam().afterTwo);
}
INSTANTIATE_TEST_SUITE_P(Values, SoundToggle,
                         ::testing::Values(SoundCase{0, 1, 0}, SoundCase{1, 0, 1}, SoundCase{2, 0, 1}));

TEST_F(MenuScript, TheMusicToggleSwitchesTheMusicAndItsBackgroundRoutine) {
  openMenu();
  openSettings();
  // The routine has to be running first, or finding it stopped after the tap would prove nothing.
  ASSERT_TRUE(ui().backgroundAudioRunning());
  tap(std::string(kBox) + "/Music", 0.1);
  EXPECT_EQ(Prefs::GetInt(keys::Music), 1);
  EXPECT_FALSE(GameManager::Instance().isMusic);
  EXPECT_FALSE(mark("Music"));
  EXPECT_FLOAT_EQ(music().volume, 0.f);
  EXPECT_FALSE(ui().backgroundAudioRunning());
  EXPECT_FLOAT_EQ(AudioListener::musicVolume, 0.f);

  // The second tap must undo the first in full: key back to 0, mark lit, routine started again and
  // the mixer back at 1.
  tap(std::string(kBox) + "/Music", 0.1);
  EXPECT_EQ(Prefs::GetInt(keys::Music), 0);
  EXPECT_TRUE(GameManager::Instance().isMusic);
  EXPECT_TRUE(mark("Music"));
  EXPECT_TRUE(ui().backgroundAudioRunning());
  EXPECT_FLOAT_EQ(AudioListener::musicVolume, 1.f);
}

TEST_F(MenuScript, AMusicValueOtherThanZeroOrOneIsLeftAlone) {
  Prefs::SetInt(keys::Music, 3);
  openMenu();
  EXPECT_FALSE(GameManager::Instance().isMusic) << "anything but 0 starts the menu with the music off";
  EXPECT_FLOAT_EQ(music().volume, 0.f);
  // Only compared with itself after the tap; the test does not say whether a saved 3 should start
  // the routine.
  const bool routine = ui().backgroundAudioRunning();
  openSettings();
  tap(std::string(kBox) + "/Music", 0.1);
  EXPECT_EQ(Prefs::GetInt(keys::Music), 3);
  EXPECT_EQ(ui().backgroundAudioRunning(), routine) << "the background routine is not touched";
  EXPECT_FLOAT_EQ(music().volume, 0.f);
}

TEST_F(MenuScript, TheBackKeyIsArmedAfterOnePointFiveOneSeconds) {
  openMenu();  // 0.1 s
  advance(1.2);
  backKey();  // released at about 1.34 s
  EXPECT_FALSE(shown(kExit)) << "a back key in the menu's first 1.51 s does nothing";
  EXPECT_TRUE(shown("Canvas/HomePanel"));
  backKey();  // about 1.9 s
  EXPECT_TRUE(shown(kExit));
  EXPECT_TRUE(shown("Canvas/HomePanel")) << "the popup opens over the home screen";
  tap(std::string(kExit) + "/Box/No");
  EXPECT_FALSE(shown(kExit));
  EXPECT_TRUE(shown("Canvas/HomePanel"));
  // ind is back at 1 once the popup is closed over the home screen; after Play it is 2.
  EXPECT_EQ(script().ind, 1);
}

// Each panel is switched on directly and off again before the next, so one panel at a time blocks
// the key. The last press, with all three closed, opens the popup and proves that the key was
// armed throughout.
TEST_F(MenuScript, TheBackKeyDoesNothingWhileAPanelIsOpen) {
  openMenu();
  advance(2.0);
  for (const char* panel : {"Canvas/SettingPanel", "Canvas/RateUsPopUp", "Canvas/DailyRewardPanel"}) {
    at(panel)->SetActive(true);
    backKey();
    EXPECT_FALSE(shown(kExit)) << panel;
    at(panel)->SetActive(false);
  }
  backKey();
  EXPECT_TRUE(shown(kExit));
}

// The three fields are set right after openMenu(), before the 1.51 s at which the key would be
// armed. Set later, they would come after the arming this test means to prevent. Three seconds on,
// the key is still dead and ind still 0.
TEST_F(MenuScript, ABackKeyNeverArmedStaysInert) {
  openMenu();
  script().aiwen = true;
  script().ind = 0;
  script().mango = 0;
  advance(3.0);
  backKey();
  EXPECT_FALSE(shown(kExit));
  EXPECT_EQ(script().ind, 0);
}

TEST_F(MenuScript, PlayLeavesTheBackKeyArmedAndThePrivacyCanvasOpensAndCloses) {
  openMenu();
  openSettings();
  tap(std::string(kBox) + "/Privacy");
  EXPECT_TRUE(shown("Canvas/PrivacyCanvas"));
  EXPECT_TRUE(script().pp);
  tap("Canvas/PrivacyCanvas/Box/Close");
  EXPECT_FALSE(shown("Canvas/PrivacyCanvas"));
  EXPECT_FALSE(script().pp);
  tap(std::string(kBox) + "/Close");
  // Goes past the 1.51 s arming time, so the back key below is ignored because of the showroom and
  // not because it is too early.
  advance(2.0);
  tap("Canvas/HomePanel/Play");
  EXPECT_EQ(script().ind, 2);
  EXPECT_TRUE(shown("Canvas/BusInfoPanel"));
  backKey();
  EXPECT_FALSE(shown(kExit)) << "the showroom is not the home screen";
}

TEST_F(MenuScript, TheGamePadQuickStartWantsAPad) {
  openMenu();
  GameManager& gm = GameManager::Instance();
  // Any bus but the first will do: it makes the reset to 0 visible.
  gm.bus.number = 2;
  openSettings();
  tap(std::string(kBox) + "/ViewerMode");
  ASSERT_TRUE(shown(kViewer));
  EXPECT_EQ(gm.bus.number, 0) << "viewer mode drives the first bus";
  EXPECT_TRUE(gm.isVRmode);
  // No pad is connected yet, so the tap must bring up the notice and load nothing. It shows at 0.2
  // s and is gone by 1.7 s.
  tap(std::string(kViewer) + "/GamePad", 0.2);
  EXPECT_TRUE(shown(std::string(kViewer) + "/ConnectGamePad"));
  advance(1.5);
  EXPECT_FALSE(shown(std::string(kViewer) + "/ConnectGamePad"));
  EXPECT_EQ(engine->scenes().activeName(), "menu");

  Input::setJoysticks({"Test Pad"});
  // Both mode flags start as the opposite of what the quick start must leave, so the checks at the
  // end fail if it does not set them.
  gm.isParkingMode = true;  // left over from a parking visit
  gm.isClassicMode = false;
  tap(std::string(kViewer) + "/GamePad", 0.1);
  EXPECT_TRUE(shown("Canvas/Loading"));
  EXPECT_TRUE(gm.isGamePad);
  // The loading panel comes up within 0.1 s of the tap, and the level scene has replaced the menu
  // by 1.3 s.
  advance(1.2);
  EXPECT_EQ(engine->scenes().activeName(), "Environment");
  EXPECT_TRUE(gm.isVRmode);
  EXPECT_TRUE(gm.isClassicMode);
  EXPECT_FALSE(gm.isParkingMode);
}

TEST_F(MenuScript, BackFromTheViewerScreenRestoresTheSavedControls) {
  openMenu();
  openSettings();
  tap(std::string(kBox) + "/ViewerMode");
  ASSERT_TRUE(GameManager::Instance().isVRmode);
  tap(std::string(kViewer) + "/Back");
  EXPECT_FALSE(shown(kViewer));
  EXPECT_FALSE(GameManager::Instance().isVRmode);
  // Holds when there is no handler at all or when the handler no longer wants a link; linkWanted()
  // is asked only if an instance exists.
  EXPECT_FALSE(NetworkHandler::instance && NetworkHandler::linkWanted());
}

// The remote quick start waits for a phone that links over real UDP on loopback.
TEST_F(MenuScript, TheRemoteQuickStartDrivesOnlyOnceAPhoneIsLinked) {
  net::UdpSocket phone = net::UdpSocket::open();
  // Port 0 lets the system choose. The phone has a loopback address of its own, apart from the
  // game's 127.0.0.1.
  ASSERT_TRUE(phone.bind({*net::parseIpv4("127.0.0.2"), 0}));
  uint16_t port = 0;
  // Finds a port for the game by binding a probe to port 0 and noting what the system gave it. The
  // probe goes out of scope at the end of each pass, which frees the port again; a failed bind
  // just tries once more, up to 20 times.
  for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
    net::UdpSocket probe = net::UdpSocket::open();
    if (!probe.bind({*net::parseIpv4("127.0.0.1"), 0})) continue;
    port = probe.localEndpoint()->port;  // free a moment ago; the game binds it below
  }
  ASSERT_NE(port, 0);
  RemoteLinkSettings::current().port = port;
  openMenu();
  openSettings();
  tap(std::string(kBox) + "/ViewerMode");
  tap(std::string(kViewer) + "/Remote");
  ASSERT_TRUE(shown(kRemote));
  EXPECT_FALSE(GameManager::Instance().isGamePad);
  EXPECT_TRUE(shown(std::string(kRemote) + "/Waiting"));

  // The first Drive comes before the phone has sent anything, so it must end in the notice. That
  // is visible after 0.5 s and gone by 1.6 s.
  tap(std::string(kRemote) + "/Drive", 0.5);
  EXPECT_TRUE(shown(std::string(kViewer) + "/NoRemote")) << "no phone linked: a notice, nothing loads";
  EXPECT_FALSE(shown(kRemote));
  advance(1.1);
  EXPECT_FALSE(shown(std::string(kViewer) + "/NoRemote"));
  EXPECT_EQ(engine->scenes().activeName(), "menu");

  tap(std::string(kViewer) + "/Remote");
  const std::string connect = "Connect";
  ASSERT_TRUE(phone.sendTo({*net::parseIpv4("127.0.0.1"), port}, std::vector<uint8_t>(connect.begin(), connect.end())));
  // The datagram travels in real time while frames(1) moves only game time, so each round also
  // waits briefly on the phone's socket. The loop ends as soon as Linked shows and gives up after
  // 250 rounds.
  for (int i = 0; i < 250 && !shown(std::string(kRemote) + "/Linked"); ++i) {
    frames(1);
    phone.waitReadable(4);
  }
  ASSERT_TRUE(shown(std::string(kRemote) + "/Linked"));
  EXPECT_FALSE(shown(std::string(kRemote) + "/Waiting"));
  tap(std::string(kRemote) + "/Drive", 0.1);
  EXPECT_TRUE(shown("Canvas/Loading"));
  advance(1.2);
  EXPECT_EQ(engine->scenes().activeName(), "Environment");
  // Must stop the test on failure, as the next line reads through the instance.
  ASSERT_TRUE(NetworkHandler::instance);
  EXPECT_TRUE(NetworkHandler::instance->connected_) << "the link survives the scene load";
}

}  // namespace
}  // namespace cb::test
