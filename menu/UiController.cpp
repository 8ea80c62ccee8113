/*
 * Drives the main menu from a player's saved choices to the load of a level. Start reads the saved
 * keys into the GameManager session and the widgets. After that the button handlers switch panels
 * and write a choice twice: to Prefs for the next launch and to GameManager for the scene that
 * loads next. Restoring replays several of the same handlers the buttons use, so a change to one
 * of them also changes start-up. Delays run as routines or as Invoke calls by method name, and
 * describe registers those names. The garage restore called from here needs the default parts
 * granted first.
 */
#include "menu/UiController.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "ads/GoogleAdMobController.h"
#include "menu/MenuAds.h"
#include "menu/MenuHelpers.h"
#include "menu/camRot.h"
#include "menu/menu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Config.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/audio/AudioClipCodec.h"
#include "vehicle/Bus.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {

using menus::activeInScene;
using menus::hide;
using menus::setActive;
using menus::show;

// Empty until the first Awake. Code that runs earlier has to expect a null reference.
Ref<UiController> UiController::_instance;

// A second controller does not take over while the reference is set, so whoever holds the instance
// keeps talking to the first one.
void UiController::Awake() {
  if (!_instance) _instance = Ref<UiController>(this);
}

// The balance is read before the choices are restored and before a purchase can compare it with a
// price. The reward subscription comes after that, so a payout adds to a balance already on show.
void UiController::Start() {
  GameManager& gm = GameManager::Instance();
  // With no saved control method the steering toggle is marked and method 0 goes into the session.
  // Nothing is saved at this point; restoreChoices then reads the default 0 and calls steeringOn,
  // which writes the key, so this branch is skipped at the next start.
  if (!Prefs::HasKey(keys::Controls)) {
    toggleButtons.offAllToggle();
    if (toggleButtons.steering && toggleButtons.steering->childCount() > 0)
      toggleButtons.steering->child(0)->SetActive(true);
    gm.Controls = 0;
  }
  // Application-wide, so OnDestroy sets it back when the menu goes away.
  Application::keepScreenOn = true;
  // The listener's pause is global too. Left set by whatever ran before, it would mute the click
  // sounds, which opt out of ignoring it.
  AudioListener::pause = false;
  // A level freezes game time 2.5 s after its result; a player who left for
  // the menu sooner would bring the freeze along and every panel (they open
  // after a delay in game time) would stay shut.
  Time::setTimeScale(1.f);
  TotalCoins_ = keys::ReadCoins();
  SetCoinText();
  restoreChoices();
  // The callback captures this controller. The token is kept so that OnDestroy can take the
  // callback out again before the object is gone.
  rewardToken_ = GoogleAdMobController::AddReward.Add([this](int coins) { AddCoins(coins); }, this);
  setActive(tutorialOffer_, offersTutorial());
  Invoke("offLoading", 0.f);
}

// Without the removal a later reward would call into a destroyed controller. A zero token means
// nothing is registered, and resetting it keeps a second call harmless.
void UiController::OnDestroy() {
  if (rewardToken_) GoogleAdMobController::AddReward.Remove(rewardToken_);
  rewardToken_ = 0;
  Application::keepScreenOn = false;
}

// Puts the saved menu state back in a fixed order: highlighted entries, mode flags, default parts,
// control method, sensitivity, garage, sound. A key that was never written reads as 0, so a new
// player gets the first control entry, career mode, steering and sound on.
void UiController::restoreChoices() {
  GameManager& gm = GameManager::Instance();
  const int cControl = Prefs::GetInt(keys::CControl, 0);
  for (size_t i = 0; i < Controls.size(); ++i) {
    if (static_cast<int>(i) == cControl) {
      // ControlSelect clears the whole list and marks this entry again, and the loop goes on
      // clearing the later ones. With a saved 1 and three entries, entry 1 is the one left marked.
      // The write inside ControlSelect stores the value just read.
      Controls[i].ObjSelected();
      ControlSelect(static_cast<int>(i));
    } else {
      Controls[i].ObjUnSelected();
    }
  }
  const int cMode = Prefs::GetInt(keys::CMode, 0);
  for (size_t i = 0; i < Modes.size(); ++i) {
    if (static_cast<int>(i) == cMode) {
      Modes[i].ObjSelected();
      // SetModeNumber is used instead of ModeSelect because the latter would also send the career
      // event and, for parking, overwrite the saved control method with 0.
      SetModeNumber(static_cast<int>(i));
    } else {
      Modes[i].ObjUnSelected();
    }
  }
  // Item 0 of the five categories belongs to the player from the start. This has to come before
  // restoreGarage, which locks an item whose key is not 1.
  for (const char* kind : {"color", "steering", "tyre", "sticker", "horn"}) Prefs::SetInt(keys::Part(kind, 0), 1);
  // The first three cases go through the button handlers, so toggle mark, session and saved key
  // end up agreeing, and the VR and game-pad flags are cleared.
  switch (Prefs::GetInt(keys::Controls, 0)) {
    case 0: steeringOn(); break;
    case 1: tapOn(); break;
    case 2: tiltOn(); break;
    case 3:
      // The flag is raised at once, while VRModeFunc looks for a pad 0.1 s later. If none is
      // connected, the delayed steeringOn clears the flag again and saves method 0.
      gm.isVRmode = true;
      StartCoroutine(VRModeFunc());
      break;
    default: break;  // an unknown value leaves toggles and flags alone
  }
  gm.gyroSensitivity_ = keys::ReadSensitivity();
  // Set silently: a change event that reached SetSensitivity would clear the VR flag the switch
  // above may just have raised, and save the value again.
  if (Slider* s = sensitivitySlider.get()) s->SetValueWithoutNotify(gm.gyroSensitivity_);
  // The session outlives a scene, so a tutorial run before this visit to the menu would otherwise
  // still be flagged for the next drive.
  gm.isTutorial = false;
  restoreGarage();
  // The saved value is inverted: 1 means muted, and 0 or a missing key means sound on.
  gm.isSound = Prefs::GetInt(keys::Sound, 0) != 1;
}

// Loading overlay and background audio ----------------------------------------

void UiController::offLoading() {
  setActive(menuPanel.loading_, false);
  // Here too 1 means off. Stopping the routine matters as much as stopping the instruction,
  // because bgSound starts itself again and would bring the audio back in its next cycle.
  if (Prefs::GetInt(keys::Music, 0) == 1) {
    if (bgInstruction) bgInstruction->Stop();
    if (soundRunning_) StopCoroutine(SoundWait);
    soundRunning_ = false;
  } else {
    startBackground();
  }
}

// Cancels the cycle in progress before starting another, so calling it twice leaves one loop and
// not two that fight over the volume.
void UiController::startBackground() {
  if (soundRunning_) StopCoroutine(SoundWait);
  soundRunning_ = true;
  SoundWait = StartCoroutine(bgSound());
}

// One cycle lasts 55 s: 1 s of silence, then music and instruction together, a volume check 24 s
// later, and 30 s more before the next cycle begins. The sources are tested again after each wait
// because they may be missing.
Routine UiController::bgSound() {
  co_await Wait(1.f);
  if (AudioSource* m = bgMusic.get()) {
    m->Stop();
    // The music starts at 0.3 to stay under the spoken instruction.
    m->volume = 0.3f;
    m->Play();
  }
  if (bgInstruction) bgInstruction->Play();
  co_await Wait(24.f);
  // Full volume comes back if the instruction has ended by then. If it is still playing at this
  // check, the music stays at 0.3 for the rest of the cycle, as there is no second check.
  if (bgMusic && !(bgInstruction && bgInstruction->isPlaying())) bgMusic->volume = 1.f;
  co_await Wait(30.f);
  // The handle is replaced with that of the new cycle, so a later StopCoroutine reaches the
  // routine that is really pending. soundRunning_ stays true across the hand-over.
  SoundWait = StartCoroutine(bgSound());  // music and instruction restart every 55 s
}

// The source is told to obey the listener's pause, so a click is silent while audio is paused.
// With sound off or an empty clip list nothing plays.
void UiController::PlayBtnSound() {
  if (AudioSource* s = BtnSound_.get()) {
    s->ignoreListenerPause = false;
    if (GameManager::Instance().isSound && !btnSoundClip_.empty()) s->PlayOneShot(btnSoundClip_[0]);
  }
}

// Same rules as PlayBtnSound, but it needs at least two clips; a list with one entry gives no
// garage click.
void UiController::GaragePlayBtnSound() {
  if (AudioSource* s = BtnSound_.get()) {
    s->ignoreListenerPause = false;
    if (GameManager::Instance().isSound && btnSoundClip_.size() > 1) s->PlayOneShot(btnSoundClip_[1]);
  }
}

// Panels ----------------------------------------------------------------------

void UiController::ObjectSetActiveTrue(GameObject* panel) { openPanel(panel); }
void UiController::ObjectSetActiveFalse(GameObject* panel) { closePanel(panel); }

// Covers the six main screens and hides just those now visible. Settings, exit, loading and the
// purchase panels are not among them, so their own handlers have to close them.
void UiController::OffAllPanels() {
  for (const auto* p : {&menuPanel.HomePanel_, &menuPanel.BusInfoPanel_, &menuPanel.BusGeragePanel_,
                        &menuPanel.LevelSelectionPanel_, &menuPanel.ModeSelectionPanel_,
                        &menuPanel.controlSelectionPanel_})
    if (activeInScene(*p)) hide(*p);
}

void UiController::StartModeSelectionPanel() {
  menus::customEvent("BusSelection");
  OffAllPanels();
  show(menuPanel.ModeSelectionPanel_);
}

// The event reports the VR flag as it is at this moment, so the control method has to be settled
// before the level list opens.
void UiController::StartLevelSelectionPanel() {
  menus::customEvent(GameManager::Instance().isVRmode ? "VRMode" : "TouchMode");
  OffAllPanels();
  show(menuPanel.LevelSelectionPanel_);
}

// Entry 1 of the bottom bar belongs to the colour tab. GeragePanelSelectiion comes last: it closes
// the open tabs, shows the colour tab again, places the camera and records the category that
// BuyThings reads.
void UiController::openGarageColourTab() {
  show(garagepanel.Color);
  show(menuPanel.BusGeragePanel_);
  SelectedBtn(1);
  GeragePanelSelectiion("color");
}

// The number comes from the button: 0 home, 1 showroom, 2 garage, 3 level list, 4 control
// selection. The main screens are hidden first, so a number outside that range leaves none of them
// showing.
void UiController::BackBtn(int panel) {
  OffAllPanels();
  switch (panel) {
    case 0: show(menuPanel.HomePanel_); break;
    case 1:
      // The garage moves the camera to its markers and switches the orbit off, so the way back to
      // the showroom has to undo both.
      placeCamera(DefaultCamPos.get());
      setOrbit(true);
      if (Bus* b = currentBus()) b->SetBusProperties();
      show(menuPanel.BusInfoPanel_);
      break;
    case 2: openGarageColourTab(); break;
    case 3: show(menuPanel.LevelSelectionPanel_); break;
    case 4: show(menuPanel.controlSelectionPanel_); break;
    default: break;
  }
}

void UiController::SelectPreviousPnl(GameObject* panel) { menuPanel.PreviousPnl = Ref<GameObject>(panel); }

// Returns to the panel last stored by SelectPreviousPnl, or to the showroom if none was stored.
// The reference is kept, so a second call opens the same panel again.
void UiController::OpenPreviousPnl() {
  if (!menuPanel.PreviousPnl) {
    show(menuPanel.BusInfoPanel_);
    return;
  }
  show(menuPanel.PreviousPnl);
  // Showing the garage panel alone would leave its tab, highlighted button and camera as they
  // were, so it is reopened on the colour tab.
  if (menuPanel.PreviousPnl.get() == menuPanel.BusGeragePanel_.get()) openGarageColourTab();
}

// Swaps the top banner for the big one while the settings are open. The panel itself is not opened
// here; SettingOff reverses the swap, closes it and returns to the home screen.
void UiController::SettingOn() {
  ShowAds(AdsType::showBigBanner);
  ShowAds(AdsType::hideMTopBanner);
}

void UiController::SettingOff() {
  ShowAds(AdsType::hideBigBanner);
  ShowAds(AdsType::showMTopBanner);
  hide(menuPanel.SettingPanel_);
  show(menuPanel.HomePanel_);
}

void UiController::OnExit() {
  hide(menuPanel.HomePanel_);
  show(menuPanel.exitPanel_);
}

void UiController::No() {
  ShowAds(AdsType::hideBigBanner);
  hide(menuPanel.exitPanel_);
  show(menuPanel.HomePanel_);
}

void UiController::Yes() { Application::Quit(); }

void UiController::Update() {
  // With the menu script in the scene, the home screen's back key is its
  // (armed after 1.51 s, on the same exit dialog): one key, one dialog.
  if (!menu::instance && activeInScene(menuPanel.HomePanel_) && !activeInScene(menuPanel.dailyRewardPanel_) &&
      Input::GetKeyUp(KeyCode::Escape)) {
    OnExit();
    // OnExit handles the panels and leaves the ads alone, so the key press has to swap the banners
    // itself.
    ShowAds(AdsType::showBigBanner);
    ShowAds(AdsType::hideMTopBanner);
  }
  if (Input::GetKeyDown(KeyCode::V)) GameManager::Instance().isVRmode = true;  // keyboard test key
}

// Ads -------------------------------------------------------------------------

void UiController::ShowAds(AdsType type) { menus::showAds(type); }
void UiController::showAd() { ShowAds(AdsType::intertitial); }

// Controls --------------------------------------------------------------------

void UiController::selectToggle(const Ref<GameObject>& toggle, int controls) {
  GameManager& gm = GameManager::Instance();
  // The marks are cleared first so that the new one stands alone. Child 0 of a toggle is its mark;
  // a missing toggle or one without children still gets its method recorded below.
  toggleButtons.offAllToggle();
  if (toggle && toggle->childCount() > 0) toggle->child(0)->SetActive(true);
  gm.Controls = controls;
  Prefs::SetInt(keys::Controls, controls);
  // Steering, tapping and tilting are the touch methods, so choosing one of them leaves VR and the
  // game pad behind.
  gm.isVRmode = false;
  gm.isGamePad = false;
}

void UiController::steeringOn() { selectToggle(toggleButtons.steering, 0); }
void UiController::tapOn() { selectToggle(toggleButtons.tap, 1); }

void UiController::tiltOn() {
  selectToggle(toggleButtons.tilt, 2);
  setActive(toggleButtons.sensitivity, true);
}

// A value outside the range is dropped, not clamped, so the last good sensitivity stays in the
// session and in the saved key. The test is written as a negated "in range" because NaN fails both
// comparisons and so ends up in the return.
void UiController::SetSensitivity(float value) {
  if (!(value >= keys::kSensitivityMin && value <= keys::kSensitivityMax)) return;  // also NaN
  GameManager& gm = GameManager::Instance();
  gm.gyroSensitivity_ = value;
  Prefs::SetFloat(keys::Sensitivity, value);
  gm.isVRmode = false;
  gm.isGamePad = false;
}

// The answer starts from false on each call, so a pad that was unplugged is noticed. Entries with
// an empty name do not count as a pad.
bool UiController::GamePadMode() {
  isPadConnect = false;
  for (const std::string& n : Input::GetJoystickNames())
    if (!n.empty()) isPadConnect = true;
  return isPadConnect;
}

void UiController::VRModeOn() { StartCoroutine(VRModeFunc()); }

// VR needs a game pad. With one connected, method 3 and both flags are recorded and saved. Without
// one, the notice appears and two delayed calls take the player back to steering.
Routine UiController::VRModeFunc() {
  co_await Wait(0.1f);
  toggleButtons.offAllToggle();
  if (toggleButtons.vrMode_ && toggleButtons.vrMode_->childCount() > 0) toggleButtons.vrMode_->child(0)->SetActive(true);
  GameManager& gm = GameManager::Instance();
  if (GamePadMode()) {
    gm.isVRmode = true;
    gm.isGamePad = true;
    gm.Controls = 3;
    Prefs::SetInt(keys::Controls, 3);
  } else {
    if (Controls.size() > 1) setActive(Controls[1].GamePadStatus_, true);
    // Both delays count from here: steeringOn runs after 1 s, moving the mark, clearing the VR
    // flag and saving method 0, and the notice goes half a second later. The strings must match
    // the names registered in describe.
    Invoke("OffNotConnected", 1.5f);
    Invoke("steeringOn", 1.f);
  }
}

void UiController::OffNotConnected() {
  if (Controls.size() > 1) setActive(Controls[1].GamePadStatus_, false);
}

// Handles the highlighted entry and its own saved key, not the control method, which selectToggle
// records. An index outside the list leaves the entries unmarked.
void UiController::ControlSelect(int control) {
  for (auto& c : Controls) c.ObjUnSelected();
  if (control >= 0 && control < static_cast<int>(Controls.size())) Controls[static_cast<size_t>(control)].ObjSelected();
  Prefs::SetInt(keys::CControl, control);
}

// Modes -----------------------------------------------------------------------

void UiController::ModeSelect(int mode) {
  for (auto& m : Modes) m.ObjUnSelected();
  Prefs::SetInt(keys::CMode, mode);
  if (mode >= 0 && mode < static_cast<int>(Modes.size())) Modes[static_cast<size_t>(mode)].ObjSelected();
  // The flags have to be set before the next call, which reads isClassicMode to decide whether to
  // send its event.
  SetModeNumber(mode);
  StartControlSelectionPanel();
  // Parking is driven with on-screen steering, so the method is forced to 0 in the session and in
  // the saved key, and VR and the game pad are switched off.
  if (mode == 1) {
    GameManager& gm = GameManager::Instance();
    gm.isVRmode = false;
    gm.isGamePad = false;
    gm.Controls = 0;
    Prefs::SetInt(keys::Controls, 0);  // the toggles keep their marks
  }
}

// Keeps the two flags opposite: 0 sets career, 1 sets parking. Another number changes neither, so
// the previous mode stays in force.
void UiController::SetModeNumber(int mode) {
  GameManager& gm = GameManager::Instance();
  if (mode == 0) {
    gm.isClassicMode = true;
    gm.isParkingMode = false;
  } else if (mode == 1) {
    gm.isClassicMode = false;
    gm.isParkingMode = true;
  }
}

// Despite its name it opens no panel; it reports the career mode and does nothing in parking mode.
void UiController::StartControlSelectionPanel() {
  if (GameManager::Instance().isClassicMode) menus::customEvent("CareerMode");
}

// Diagnostics and the event route ---------------------------------------------

void UiController::OnButtonTap() {
  // Five quick taps toggle the diagnostics. The first tap finds lastTapTime far in the past and
  // sets the count to 1; taps two to four, each within 0.5 s of the one before, raise it to 4 and
  // return early; the fifth makes it 5 and toggles. A slow tap falls through and starts again at
  // 1.
  const double now = Time::time();
  if (now - lastTapTime <= tapTimeThreshold) ++tapCount;
  if (tapCount < 5 && now - lastTapTime <= tapTimeThreshold) {
    lastTapTime = now;
    return;
  }
  if (tapCount >= 5) {
    if (isFps_) {
      setActive(FpsObj, false);
      isFps_ = false;
    } else {
      // Switching the display on also sets the balance, saved and shown, to exactly 50000 whatever
      // it was. Switching it off leaves the coins alone.
      Prefs::SetInt(keys::Coins, 50000);
      TotalCoins_ = 50000;
      SetCoinText();
      setActive(FpsObj, true);
      isFps_ = true;
    }
  }
  // After a toggle this tap counts as the first of the next series, so four more quick taps toggle
  // again.
  tapCount = 1;
  lastTapTime = now;
}

void UiController::OpenModelViewer() { SceneManager::LoadScene("ModelViewer"); }

// The waits use real time, so a changed time scale cannot hold up the load. The ad comes at 1.5 s
// and the scene at 2.5 s. The name is taken by value because the routine outlives the call that
// started it.
Routine UiController::LoadScene(std::string scene, bool interstitial) {
  co_await WaitRealtime(1.5f);
  if (interstitial) ShowAds(AdsType::intertitial);
  co_await WaitRealtime(1.f);
  ShowAds(AdsType::showMTopBanner);
  SceneManager::LoadScene(scene);
}

// Looks on disk at each call for the scene's JSON file in the assets folder, so the answer follows
// the files installed and not a list in the code.
bool UiController::sceneShips(const char* name) {
  return std::filesystem::exists(Engine::get().assetsDir() / "scenes" / (std::string(name) + ".json"));
}

void UiController::StartEventRoute() {
  if (sceneShips(scenes::Event)) {
    // The flag goes into the session before the load so that the new scene can read it. When the
    // scene is absent the flag is not touched.
    GameManager::Instance().isEvent = true;
    setActive(menuPanel.loading_, true);
    StartCoroutine(LoadScene(scenes::Event, true));
    return;
  }
  ComingSoon();
}

// Two separate records can end the offer: the saved key set to 1 once the tutorial is done, and
// the config flag set once the offer was answered.
bool UiController::offersTutorial() {
  return Prefs::GetInt(keys::Tutorial, 0) != 1 && !gameConfig().tutorialOffered;
}

namespace {
// The offer is answered once: kept in config.json, not in the saved keys.
void answerTutorialOffer() {
  if (gameConfig().tutorialOffered) return;
  GameConfig c = gameConfig();
  c.tutorialOffered = true;
  // The running configuration is changed before the file is written, so a failed save still keeps
  // the offer closed for the rest of this run. saveConfigFile returns an error text, empty on
  // success.
  setGameConfig(c);
  const auto& file = configFilePath();
  if (file.empty()) return;  // tests, and runs that found no data folder
  if (std::string err = saveConfigFile(file, c); !err.empty())
    spdlog::warn("UiController: the tutorial offer may show again at the next launch: {}", err);
}
}  // namespace

void UiController::StartTutorial() {
  // Answered before the scene check, so the offer counts as used even if the "coming soon" notice
  // is what follows.
  answerTutorialOffer();
  setActive(tutorialOffer_, false);
  if (!sceneShips(scenes::Career)) return ComingSoon();
  GameManager& gm = GameManager::Instance();
  // The tutorial is a career drive with an extra flag. The other mode flags are set explicitly
  // because an earlier choice may still be in the session.
  gm.isTutorial = true;
  gm.isParkingMode = false;
  gm.isClassicMode = true;
  gm.isEvent = false;
  gm.isVRmode = false;  // the tutorial teaches the on-screen cockpit
  setActive(menuPanel.loading_, true);
  // No interstitial before a first-time player's first drive.
  StartCoroutine(LoadScene(scenes::Career, false));
}

void UiController::DeclineTutorial() {
  answerTutorialOffer();
  setActive(tutorialOffer_, false);
}

void UiController::ComingSoon() {
  if (!comingSoon_) return;
  comingSoon_->SetActive(true);
  InvokeCall([this] { setActive(comingSoon_, false); }, 2.f, "comingSoon");
}

// The strings are the names by which fields and methods are found at run time. Those passed to
// Invoke, such as "offLoading", "steeringOn" and "RemoveInterectable", have to match an entry here
// letter for letter, odd spellings included.
void UiController::describe(TypeBuilder<UiController>& d) {
  d.field("toggleButtons", &UiController::toggleButtons, "the settings panel's control toggles");
  d.field("menuPanel", &UiController::menuPanel, "every menu panel");
  d.field("Controls", &UiController::Controls, "control-selection entries");
  d.field("Modes", &UiController::Modes, "mode entries: 0 career, 1 parking");
  d.field("BtnSound_", &UiController::BtnSound_, "plays the click sounds");
  d.field("btnSoundClip_", &UiController::btnSoundClip_, "[0] menu click, [1] garage click");
  d.field("bgMusic", &UiController::bgMusic, "background music");
  d.field("bgInstruction", &UiController::bgInstruction, "spoken instruction");
  d.field("sensitivitySlider", &UiController::sensitivitySlider, "shows the tilt sensitivity");
  d.field("tapTimeThreshold", &UiController::tapTimeThreshold, "seconds between diagnostics taps");
  d.field("FpsObj", &UiController::FpsObj, "frame-rate display");
  d.field("op", &UiController::op, "no behaviour");
  d.field("comingSoon_", &UiController::comingSoon_, "notice for a mode not in this build");
  d.field("tutorialOffer_", &UiController::tutorialOffer_, "the first launch's tutorial offer");
  d.field("garagepanel", &UiController::garagepanel, "the garage");
  d.field("busesData", &UiController::busesData, "the showroom");
  d.field("coins_", &UiController::coins_, "labels showing the balance");
  d.field("buyProductPrice", &UiController::buyProductPrice, "price on the purchase confirmation");
  d.field("MainCamera_", &UiController::MainCamera_, "the menu camera");
  d.field("DefaultCamPos", &UiController::DefaultCamPos, "marker of the camera's default place");
  d.method("StartModeSelectionPanel", &UiController::StartModeSelectionPanel);
  d.method("StartLevelSelectionPanel", &UiController::StartLevelSelectionPanel);
  d.method("OffAllPanels", &UiController::OffAllPanels);
  d.method("BackBtn", &UiController::BackBtn);
  d.method("SelectPreviousPnl", &UiController::SelectPreviousPnl);
  d.method("OpenPreviousPnl", &UiController::OpenPreviousPnl);
  d.method("ObjectSetActiveTrue", &UiController::ObjectSetActiveTrue);
  d.method("ObjectSetActiveFalse", &UiController::ObjectSetActiveFalse);
  d.method("OnExit", &UiController::OnExit);
  d.method("Yes", &UiController::Yes);
  d.method("No", &UiController::No);
  d.method("SettingOn", &UiController::SettingOn);
  d.method("SettingOff", &UiController::SettingOff);
  d.method("showAd", &UiController::showAd);
  d.method("steeringOn", &UiController::steeringOn);
  d.method("tapOn", &UiController::tapOn);
  d.method("tiltOn", &UiController::tiltOn);
  d.method("VRModeOn", &UiController::VRModeOn);
  d.method("SetSensitivity", &UiController::SetSensitivity);
  d.method("ControlSelect", &UiController::ControlSelect);
  d.method("OffNotConnected", &UiController::OffNotConnected);
  d.method("ModeSelect", &UiController::ModeSelect);
  d.method("SetModeNumber", &UiController::SetModeNumber);
  d.method("StartControlSelectionPanel", &UiController::StartControlSelectionPanel);
  // Registered although its body is empty; StartEventRoute does the work of starting the event.
  d.method("EventModeStart", &UiController::EventModeStart);
  d.method("PlayBtnSound", &UiController::PlayBtnSound);
  d.method("GaragePlayBtnSound", &UiController::GaragePlayBtnSound);
  d.method("offLoading", &UiController::offLoading);
  d.method("OnButtonTap", &UiController::OnButtonTap);
  d.method("StartEventRoute", &UiController::StartEventRoute);
  d.method("StartTutorial", &UiController::StartTutorial);
  d.method("DeclineTutorial", &UiController::DeclineTutorial);
  d.method("ComingSoon", &UiController::ComingSoon);
  d.method("OpenModelViewer", &UiController::OpenModelViewer);
  d.method("clickRateUs", &UiController::clickRateUs);
  d.method("rateUsOff", &UiController::rateUsOff);
  d.method("RateUsBtn", &UiController::RateUsBtn);
  d.method("RateUsLink", &UiController::RateUsLink);
  d.method("MoreGamesPopUpOn", &UiController::MoreGamesPopUpOn);
  d.method("MoreGamesPopUpOff", &UiController::MoreGamesPopUpOff);
  d.method("clickMoreGames", &UiController::clickMoreGames);
  d.method("moreGames", &UiController::moreGames);
  d.method("MoreGamesLink", &UiController::MoreGamesLink);
  d.method("SetCoinText", &UiController::SetCoinText);
  d.method("AddCoins", &UiController::AddCoins);
  d.method("WatchVideo", &UiController::WatchVideo);
  d.method("StartBusInfoPanel", &UiController::StartBusInfoPanel);
  d.method("SetNextBusNumber", &UiController::SetNextBusNumber);
  d.method("SetPrevBusNumber", &UiController::SetPrevBusNumber);
  d.method("SetBusPriceBtn", &UiController::SetBusPriceBtn);
  d.method("BuyBus", &UiController::BuyBus);
  d.method("StartGeragePanel", &UiController::StartGeragePanel);
  d.method("GeragePanelSelectiion", &UiController::GeragePanelSelectiion);
  d.method("SelectedBtn", &UiController::SelectedBtn);
  d.method("OffGaragePanelObject", &UiController::OffGaragePanelObject);
  d.method("doInterectable", &UiController::doInterectable);
  d.method("RemoveInterectable", &UiController::RemoveInterectable);
  d.method("SetColorPriceBtn", &UiController::SetColorPriceBtn);
  d.method("SetTyrePriceBtn", &UiController::SetTyrePriceBtn);
  d.method("SetStickerPriceBtn", &UiController::SetStickerPriceBtn);
  d.method("SetSteeringPriceBtn", &UiController::SetSteeringPriceBtn);
  d.method("SetHornPriceBtn", &UiController::SetHornPriceBtn);
  d.method("SetBusColor", &UiController::SetBusColor);
  d.method("SetBusTyre", &UiController::SetBusTyre);
  d.method("SetBusSticker", &UiController::SetBusSticker);
  d.method("SetBusSteering", &UiController::SetBusSteering);
  d.method("SetBusHorn", &UiController::SetBusHorn);
  d.method("PriceBtnPress", &UiController::PriceBtnPress);
  d.method("BuyThings", &UiController::BuyThings);
  d.method("BuyNowBtn", &UiController::BuyNowBtn);
}

}  // namespace cb
