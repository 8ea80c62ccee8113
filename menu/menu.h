#pragma once
// The menu scene's second script: the music and sound switches of the
// settings panel, the home screen's back key with its exit popup, the
// privacy-policy canvas, and the viewer-mode screens with their two quick
// starts into the career scene (a game pad, or a phone remote over the
// local network).
//
// Saved keys: "music" 0 = on, 1 = off, any other value is left alone and
// counts as off; "sound" 1 = off, anything else on. The mixer follows the
// same keys every frame (app/lib SoundWiring), so the switches are heard at
// once and kept for the next run.
//
// The back key opens the exit popup only once the menu has run 1.51 s (a
// release carried over from the level left behind never quits the game),
// from the home screen, and not while settings, rate-us or the daily reward
// is open. While a `menu` script is in the scene it owns the home screen's
// back key; the menu controller's own handler stands aside.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class AudioSource;
class GoogleAdMobController;
class UiController;

class menu : public Component {
 public:
  static Ref<menu> instance;  ///< the first one made registers here

  Ref<AudioSource> ass;                      ///< the menu music
  Ref<GameObject> MusicBtn, SoundBtn;        ///< the two toggles; child 0 is the "on" mark
  Ref<GameObject> home_, setting_, rateUs_, dailyReward_;  ///< panels the back key tests
  Ref<GameObject> ExitPopUp;                 ///< the exit popup
  Ref<GameObject> MainScreen;                ///< the home group
  Ref<GameObject> Loading;                   ///< loading overlay of the quick starts
  Ref<GameObject> ppCanvas;                  ///< privacy-policy canvas
  bool pp = false;                           ///< the privacy canvas is shown
  Ref<GameObject> vr_screen, remote_screen;  ///< viewer-mode screen, remote-mode screen
  Ref<GameObject> remote_connected;          ///< active while a phone remote is linked
  Ref<GameObject> pop_;                      ///< notice: no phone remote is linked
  Ref<GameObject> ConnectGamePad;            ///< notice: connect a game pad
  Ref<GoogleAdMobController> adsManager;     ///< the ad controller (its instance when not set)
  Ref<UiController> uiControl;               ///< the menu controller (object "UiController" when not set)
  float mango = 0.f;                         ///< seconds counted until the back key is armed
  int ind = 0;                               ///< 0 not armed, 1 armed, 2 armed and home left by play
  bool aiwen = false;                        ///< never arm the back key
  bool btc = false;                          ///< a game pad was connected at the last check
  bool ldg = false;                          ///< the loading overlay was shown

  static constexpr float kArmSeconds = 1.51f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnMusic();
  void OnSound();
  void CheckSoundValues();
  void OnExit();
  void Yes();
  void No();
  void OnPlay();
  void OnMainScreen();
  void OnPrivacy();
  void showPP(bool val);
  /// The viewer-mode screen: the level will be played in viewer mode, as
  /// the tutorial and event off and with the first bus.
  void vrModeEnter();
  /// Back from the viewer-mode screen: viewer mode as the saved control choice says.
  void vrModeExit();
  void RemoteVRX();
  void RemoteMode();
  void GamePadMode();
  void OnLoading();
  void popClose();
  void cbcFalse();
  void lod_level();
  void LoadLevelTimer();

  static void describe(TypeBuilder<menu>& d);

 private:
  static bool padConnected();
  void quickStartCareer();
};

}  // namespace cb
