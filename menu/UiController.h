#pragma once
// The menu controller: restores the player's saved choices when the menu
// starts, runs the background music with its spoken instruction, moves
// between the panels (home, showroom, garage, mode, controls, level list,
// settings, exit), records the control method and the mode in the session
// state and the saved settings, and owns the coins, the showroom and the
// garage (UiControllerGarage.cpp). Every panel is shown and hidden through
// its panel animator.
#include <string>
#include <vector>

#include "session/AdsType.h"
#include "menu/MenuRecords.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

class AudioSource;
class Slider;
class Text;
class Bus;

class UiController : public Component {
 public:
  static Ref<UiController> _instance;  ///< the first controller made registers here

  ToggleButtons toggleButtons;
  MenuPanel menuPanel;
  std::vector<ControlAndModeSelection> Controls;  ///< entry 1's GamePadStatus_ is the no-pad notice
  std::vector<ControlAndModeSelection> Modes;     ///< 0 career, 1 parking
  Ref<AudioSource> BtnSound_;                     ///< menu click sounds
  std::vector<AudioClipRef> btnSoundClip_;        ///< [0] menu click, [1] garage click
  Ref<AudioSource> bgMusic, bgInstruction;        ///< background music, spoken instruction over it
  Ref<Slider> sensitivitySlider;                  ///< shows the tilt sensitivity
  bool isPadConnect = false;                      ///< last game-pad check
  bool isFps_ = false;                            ///< the frame-rate display is on
  float tapTimeThreshold = 0.5f;                  ///< seconds between taps of the diagnostics gesture
  double lastTapTime = -1e9;                      ///< time of the last tap
  int tapCount = 0;
  Ref<GameObject> FpsObj;                         ///< the frame-rate display
  Ref<GameObject> op;                             ///< no behaviour
  /// Notice for a mode whose scene is not in this build yet ("coming soon").
  Ref<GameObject> comingSoon_;
  Ref<GameObject> tutorialOffer_;  ///< the first launch's tutorial offer

  // Coins, showroom and garage.
  GaragePanel garagepanel;
  BusesData busesData;
  int TotalCoins_ = 0;                  ///< mirrors "Coins"
  std::vector<Ref<Text>> coins_;        ///< every label that shows the balance
  Ref<Text> buyProductPrice;            ///< price on the purchase confirmation
  Ref<GameObject> MainCamera_;          ///< the menu camera
  Ref<GameObject> DefaultCamPos;        ///< marker of its default place
  int selectedProductNo = 0;            ///< item last tapped, in its category
  std::string selectionname;            ///< category of the open garage tab
  int btnnum = 0;                       ///< highlighted bottom-bar button
  std::string productName_;             ///< category of the item last tapped

  // Lifecycle.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Panels.
  void StartModeSelectionPanel();
  void StartLevelSelectionPanel();
  void OffAllPanels();
  void BackBtn(int panel);
  void SelectPreviousPnl(GameObject* panel);
  void OpenPreviousPnl();
  void ObjectSetActiveTrue(GameObject* panel);
  void ObjectSetActiveFalse(GameObject* panel);
  void OnExit();
  void Yes();
  void No();
  void SettingOn();
  void SettingOff();

  // Ads.
  void ShowAds(AdsType type);
  void showAd();

  // Controls.
  void steeringOn();
  void tapOn();
  void tiltOn();
  void VRModeOn();
  void SetSensitivity(float value);
  void ControlSelect(int control);
  bool GamePadMode();
  void OffNotConnected();

  // Modes.
  void ModeSelect(int mode);
  void SetModeNumber(int mode);
  void StartControlSelectionPanel();
  void EventModeStart() {}

  // Audio.
  void PlayBtnSound();
  void GaragePlayBtnSound();
  void offLoading();
  bool backgroundAudioRunning() const { return soundRunning_; }

  // Diagnostics and the event route.
  void OnButtonTap();
  /// The event-route entry: the event loader when the event scene ships,
  /// else the "coming soon" notice.
  void StartEventRoute();
  /// The tutorial entry (the mode card and the offer's START): the career
  /// scene runs the tutorial. Answers the first launch's offer.
  void StartTutorial();
  /// The offer's NOT NOW: the offer closes and is not shown again.
  void DeclineTutorial();
  /// Whether this menu start offers the tutorial: never completed, the offer
  /// never answered ("tutorial.offered" in config.json).
  static bool offersTutorial();
  /// Shows the "coming soon" notice for 2 s.
  void ComingSoon();
  /// Diagnostics: the mesh and level-of-detail viewer ("ModelViewer").
  void OpenModelViewer();
  /// Whether the build ships the scene file of `name`.
  static bool sceneShips(const char* name);

  // Rate us, more games and the developer page (UiControllerPromo.cpp).
  void clickRateUs();
  void rateUsOff();
  void RateUsBtn();
  void RateUsLink();
  void MoreGamesPopUpOn();
  void MoreGamesPopUpOff();
  void clickMoreGames();
  void moreGames();
  void MoreGamesLink();

  // Coins.
  void SetCoinText();
  void AddCoins(int coins);
  void WatchVideo();

  // Showroom.
  void StartBusInfoPanel();
  void SetNextBusNumber();
  void SetPrevBusNumber();
  void SetBusPriceBtn(int productNo);
  void BuyBus();
  void BusLocked();
  void BusUnlocked();

  // Garage.
  void StartGeragePanel();
  void GeragePanelSelectiion(const std::string& panel);
  void SelectedBtn(int selected);
  void OffGaragePanelObject();
  void doInterectable();
  void RemoveInterectable();
  void SetColorPriceBtn(int productNo);
  void SetTyrePriceBtn(int productNo);
  void SetStickerPriceBtn(int productNo);
  void SetSteeringPriceBtn(int productNo);
  void SetHornPriceBtn(int productNo);
  void SetBusColor(int i);
  void SetBusTyre(int i);
  void SetBusSticker(int i);
  void SetBusSteering(int i);
  void SetBusHorn(int i);
  void PriceBtnPress(const std::string& name);
  void BuyThings();
  void BuyNowBtn();

  static void describe(TypeBuilder<UiController>& d);

 private:
  struct Category;
  void restoreChoices();
  void restoreGarage();
  void selectToggle(const Ref<GameObject>& toggle, int controls);
  Routine VRModeFunc();
  Routine bgSound();
  Routine LoadScene(std::string scene, bool interstitial);
  void startBackground();
  void applyPay(int price);
  Bus* currentBus() const;
  void placeCamera(GameObject* marker);
  void setOrbit(bool on);
  void itemTapped(const std::string& category, int i);
  void selectOrOffer(const std::string& category, int i);
  Category* category(const std::string& name);
  void openGarageColourTab();

  RoutineHandle SoundWait;  ///< the running background-audio routine
  bool soundRunning_ = false;
  int rewardToken_ = 0;
};

}  // namespace cb
