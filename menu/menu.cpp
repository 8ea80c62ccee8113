/*
 * Runs the menu's sound switches, back key, exit popup and the quick starts into the career scene.
 * Switches write the saved keys first and then let CheckSoundValues carry them to the session
 * flags, the music volume and the marks. Update arms the back key after a delay, and ind carries
 * that state between Update, OnPlay and No. The quick starts set session flags, cover the screen
 * and reach the scene load through a chain of delayed calls.
 */
#include "menu/menu.h"

#include "ads/GoogleAdMobController.h"
#include "menu/MenuHelpers.h"
#include "menu/UiController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Describe.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {

using menus::activeInScene;
using menus::setActive;

Ref<menu> menu::instance;

namespace {
// Does nothing for a toggle that is unset or has no child to serve as its mark.
void setMark(const Ref<GameObject>& toggle, bool on) {
  if (toggle && toggle->childCount() > 0) toggle->child(0)->SetActive(on);
}
void setVolume(const Ref<AudioSource>& s, float v) {
  if (s) s->volume = v;
}
}  // namespace

void menu::Awake() {
  if (!instance) instance = this;
}

void menu::OnDestroy() {
  // Only the registered script clears the reference, so destroying a second one leaves the first
  // in place.
  if (instance.get() == this) instance = nullptr;
}

void menu::Start() {
  // May stay unset when the scene has no such object, which is why each later use tests it.
  if (!uiControl)
    if (GameObject* g = GameObject::Find("UiController")) uiControl = g->GetComponent<UiController>();
  GameManager& gm = GameManager::Instance();
  // Any nonzero value silences the music here. CheckSoundValues below acts only on 0 and 1, so for
  // a value such as 2 this is the setting that remains.
  if (Prefs::GetInt(keys::Music, 0) != 0) {
    setVolume(ass, 0.f);
    gm.isMusic = false;
  } else {
    setVolume(ass, 1.f);
    gm.isMusic = true;
  }
  AudioListener::volume = 1.f;
  // The back key's delay counts scaled time, so a scale of 0 kept from a paused level would stop
  // it from ever arming.
  Time::setTimeScale(1.f);
  btc = padConnected();
  CheckSoundValues();
}

// Empty names do not count as pads: a list holding just "" gives false, while "" followed by a
// real name gives true.
bool menu::padConnected() {
  for (const std::string& n : Input::GetJoystickNames())
    if (!n.empty()) return true;
  return false;
}

// Sound switches ---------------------------------------------------------------

void menu::CheckSoundValues() {
  GameManager& gm = GameManager::Instance();
  const int music = Prefs::GetInt(keys::Music, 0);
  if (music == 0) {
    setVolume(ass, 1.f);
    setMark(MusicBtn, true);
    gm.isMusic = true;
  } else if (music == 1) {
    setVolume(ass, 0.f);
    setMark(MusicBtn, false);
    gm.isMusic = false;
  }
  // A key not saved yet reads as 0, so sound starts switched on.
  const bool sound = Prefs::GetInt(keys::Sound, 0) != 1;
  gm.isSound = sound;
  setMark(SoundBtn, sound);
}

void menu::OnMusic() {
  const int music = Prefs::GetInt(keys::Music, 0);
  if (music == 0 || music == 1) {
    // Saved before CheckSoundValues runs, because that method reads the key back instead of taking
    // the new value from here.
    Prefs::SetInt(keys::Music, music == 0 ? 1 : 0);
    if (UiController* u = uiControl.get()) u->offLoading();
  }
  CheckSoundValues();
}

void menu::OnSound() {
  Prefs::SetInt(keys::Sound, Prefs::GetInt(keys::Sound, 0) != 0 ? 0 : 1);
  CheckSoundValues();
}

// Back key and exit popup ------------------------------------------------------

void menu::Update() {
  if (ind == 0) {
    mango += Time::deltaTime();
    // With frames of 0.5 s the sum goes 0.5, 1.0, 1.5, 2.0, so the key is armed on the fourth
    // frame.
    if (mango >= kArmSeconds && !aiwen) ind = 1;
  }
  // A second test rather than an else, so a key released in the very frame that arms is still
  // handled.
  if (ind == 0) return;
  if (activeInScene(home_) && !activeInScene(setting_) && !activeInScene(rateUs_) && !activeInScene(dailyReward_) &&
      Input::GetKeyUp(KeyCode::Escape)) {
    OnExit();
    if (UiController* u = uiControl.get()) {
      // OnExit has just hidden both banners. This asks for the top one again, whereas a direct
      // call to OnExit leaves them hidden.
      u->ShowAds(AdsType::hideMTopBanner);
      u->ShowAds(AdsType::showMTopBanner);
    }
  }
}

void menu::OnExit() {
  // Looked up at first need and then kept; without a controller the popup still opens.
  if (!adsManager) adsManager = GoogleAdMobController::_instance;
  if (GoogleAdMobController* a = adsManager.get()) {
    a->HideBannerAdTop();
    a->HideBigBannerAdBottom();
  }
  menus::show(ExitPopUp);
}

void menu::No() {
  // Returns ind to 1 if OnPlay had moved it to 2.
  ind = 1;
  OnMainScreen();
  menus::hide(ExitPopUp);
  if (UiController* u = uiControl.get()) {
    u->ShowAds(AdsType::showMTopBanner);
    u->ShowAds(AdsType::hideBigBanner);
  }
}

void menu::Yes() { Application::Quit(); }

// Home group and privacy -------------------------------------------------------

void menu::OnPlay() {
  menus::hide(MainScreen);
  // Update only rejects 0, so at 2 the back key still works whenever home_ is active.
  ind = 2;
}

void menu::OnMainScreen() {
  // Tests the object's own switch, so a group that is already on is not shown a second time.
  if (MainScreen && !MainScreen->activeSelf()) menus::show(MainScreen);
}

void menu::OnPrivacy() { showPP(true); }

void menu::showPP(bool val) {
  if (val) menus::show(ppCanvas);
  else menus::hide(ppCanvas);
  pp = val;
}

// Viewer mode and the quick starts ---------------------------------------------

void menu::vrModeEnter() {
  menus::show(vr_screen);
  GameManager& gm = GameManager::Instance();
  gm.isTutorial = false;
  gm.isEvent = false;
  gm.bus.number = 0;
  // The viewer screen is viewer mode: only then does the game listen for a
  // phone remote, and the level it starts is driven from the pad or remote.
  gm.isVRmode = true;
}

void menu::vrModeExit() {
  menus::hide(vr_screen);
  menus::hide(remote_screen);
  GameManager& gm = GameManager::Instance();
  // Choice 3 is viewer mode: a saved 3 turns both flags on, any other value turns both off. The
  // tutorial, event and bus settings made on entry are not restored.
  gm.isVRmode = Prefs::GetInt(keys::Controls, 0) == 3;
  gm.isGamePad = gm.isVRmode;
}

void menu::RemoteVRX() {
  menus::show(remote_screen);
  GameManager::Instance().isGamePad = false;
}

// Prepares the session and shows the overlay but loads nothing; the caller must also schedule
// lod_level.
void menu::quickStartCareer() {
  // The quick starts load the career scene: a parking choice left in the
  // session would make it set up a course the career scene does not hold.
  GameManager& gm = GameManager::Instance();
  gm.isClassicMode = true;
  gm.isParkingMode = false;
  gm.isVRmode = true;
  OnLoading();
}

// The active state of remote_connected is the sole test for a linked phone. Without a link the
// player returns to the viewer screen and sees a notice for 1.5 s.
void menu::RemoteMode() {
  if (activeInScene(remote_connected)) {
    quickStartCareer();
    Invoke("lod_level", 0.5f);
    return;
  }
  menus::show(vr_screen);
  menus::hide(remote_screen);
  setActive(pop_, true);
  Invoke("popClose", 1.5f);
}

void menu::GamePadMode() {
  GameManager::Instance().isGamePad = true;
  // Checked afresh, as a pad may have been plugged in or removed since Start.
  btc = padConnected();
  if (btc) {
    quickStartCareer();
    Invoke("lod_level", 0.5f);
    return;
  }
  setActive(ConnectGamePad, true);
  Invoke("cbcFalse", 1.5f);
}

void menu::OnLoading() {
  setActive(Loading, true);
  ldg = true;
}

void menu::popClose() { setActive(pop_, false); }
void menu::cbcFalse() { setActive(ConnectGamePad, false); }
// Second half of the wait: 0.5 s before this call and 0.5 s after it, so the scene load starts
// about 1 s after the quick start.
void menu::lod_level() { Invoke("LoadLevelTimer", 0.5f); }
void menu::LoadLevelTimer() { SceneManager::LoadScene(scenes::Career); }

void menu::describe(TypeBuilder<menu>& d) {
  d.field("ass", &menu::ass, "the menu music");
  d.field("MusicBtn", &menu::MusicBtn, "music toggle; child 0 is its on mark");
  d.field("SoundBtn", &menu::SoundBtn, "sound toggle; child 0 is its on mark");
  d.field("home_", &menu::home_, "home panel (back key)");
  d.field("setting_", &menu::setting_, "settings panel (back key)");
  d.field("rateUs_", &menu::rateUs_, "rate-us popup (back key)");
  d.field("dailyReward_", &menu::dailyReward_, "daily reward panel (back key)");
  d.field("ExitPopUp", &menu::ExitPopUp, "the exit popup");
  d.field("MainScreen", &menu::MainScreen, "the home group");
  d.field("Loading", &menu::Loading, "loading overlay");
  d.field("ppCanvas", &menu::ppCanvas, "privacy-policy canvas");
  d.field("vr_screen", &menu::vr_screen, "viewer-mode screen");
  d.field("remote_screen", &menu::remote_screen, "remote-mode screen");
  d.field("remote_connected", &menu::remote_connected, "active while a phone remote is linked");
  d.field("pop_", &menu::pop_, "notice: no phone remote linked");
  d.field("ConnectGamePad", &menu::ConnectGamePad, "notice: connect a game pad");
  d.field("adsManager", &menu::adsManager, "the ad controller");
  d.field("uiControl", &menu::uiControl, "the menu controller");
  d.field("aiwen", &menu::aiwen, "never arm the back key");
  d.method("OnMusic", &menu::OnMusic);
  d.method("OnSound", &menu::OnSound);
  d.method("CheckSoundValues", &menu::CheckSoundValues);
  d.method("OnExit", &menu::OnExit);
  d.method("Yes", &menu::Yes);
  d.method("No", &menu::No);
  d.method("OnPlay", &menu::OnPlay);
  d.method("OnMainScreen", &menu::OnMainScreen);
  d.method("OnPrivacy", &menu::OnPrivacy);
  d.method("showPP", &menu::showPP);
  d.method("vrModeEnter", &menu::vrModeEnter);
  d.method("vrModeExit", &menu::vrModeExit);
  d.method("RemoteVRX", &menu::RemoteVRX);
  d.method("RemoteMode", &menu::RemoteMode);
  d.method("GamePadMode", &menu::GamePadMode);
  d.method("OnLoading", &menu::OnLoading);
  // This and the next three names are also passed to Invoke as strings, so a rename has to reach
  // those calls as well.
  d.method("popClose", &menu::popClose);
  d.method("cbcFalse", &menu::cbcFalse);
  d.method("lod_level", &menu::lod_level);
  d.method("LoadLevelTimer", &menu::LoadLevelTimer);
}

}  // namespace cb
