#pragma once
// The menu's plain records of scene references: the panels, the control
// toggles, the selectable control and mode entries, the showroom and the
// garage with its items. Filled in the scene file; their operations only
// switch looks.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Text;
class Image;
class Button;

/// Every panel of the menu scene.
struct MenuPanel {
  Ref<GameObject> HomePanel_, BusInfoPanel_, BusGeragePanel_, BuyCoinsPanel_, ModeSelectionPanel_;
  Ref<GameObject> controlSelectionPanel_, LevelSelectionPanel_, ParkingLevelSelectionPanel_, rateUsPopUp_;
  Ref<GameObject> loading_, MoreGamesPanel_, SettingPanel_, BuyProductPanel_, offerPanel_, controlScreen;
  Ref<GameObject> PreviousPnl;  ///< the remembered panel (OpenPreviousPnl)
  Ref<GameObject> dailyRewardPanel_, notenoughycoinPanel, busGarageNextButton, exitPanel_;

  static void describe(TypeBuilder<MenuPanel>& d);
};

/// The settings panel's four control toggles; child 0 of each is its "on" mark.
struct ToggleButtons {
  Ref<GameObject> tilt, tap, steering, vrMode_;
  Ref<GameObject> sensitivity;  ///< holds the tilt-sensitivity slider

  /// Every mark off and the sensitivity slider hidden.
  void offAllToggle();
  static void describe(TypeBuilder<ToggleButtons>& d);
};

/// One selectable entry of the control or mode selection.
struct ControlAndModeSelection {
  Ref<GameObject> ObjSelect, ObjUnselect;  ///< the two looks
  Ref<GameObject> NextButton;               ///< no behaviour
  Ref<GameObject> GamePadStatus_;           ///< notice shown when no game pad is found

  void ObjSelected();
  void ObjUnSelected();
  static void describe(TypeBuilder<ControlAndModeSelection>& d);
};

/// The showroom.
struct BusesData {
  std::vector<Ref<GameObject>> Buses_;  ///< the three bus models; index = bus number
  int busPrice_ = 0;                    ///< price of the bus shown, coins
  int busNo_ = 0;                       ///< number of the bus shown
  Ref<Text> pricetxt_;
  Ref<GameObject> BusSpeed, BusPower, BusControl;  ///< rating bars: horizontal scale = rating 0..1
  Ref<GameObject> unlockBuses_, lockBusIcon_, lockBuyBtn_;  ///< the locked state
  Ref<GameObject> nextBtn;  ///< shown only for an owned bus
  Ref<GameObject> busesInfo_;
  Ref<GameObject> slideNextBtn_, slidePrevBtn_;

  /// Price, ratings and number of bus `busno` (0..2); another number only sets `busNo_`.
  void SetBusInfo(int busno);
  static void describe(TypeBuilder<BusesData>& d);
};

/// One garage item.
struct BusCustomization {
  Ref<GameObject> Object;  ///< the icon, with an idle animation
  Ref<GameObject> lock_, unlock_, selected_;
  Ref<GameObject> priceTxt;  ///< the label that shows the price
  int price_ = 0;            ///< parsed from that label

  void ObjectLock();
  void ObjectUnlocked();
  void ObjectSelected();
  void ObjectDeSelected();
  /// The decimal integer the price label shows, or 0 (free) when it is not one.
  int GetPrice();
  static void describe(TypeBuilder<BusCustomization>& d);
};

/// The garage.
struct GaragePanel {
  Ref<GameObject> selected, unSelected;
  std::vector<BusCustomization> BusColor_, BusStickers_, BusHorn_, BusTyre_, BusSteering_;
  Ref<GameObject> Color, Sticker, Tyre, Steering, Horn;  ///< the tabs; child 0 of each carries a hint animation
  Ref<Button> Color1, Sticker1, Tyre1, Steering1, Horn1;  ///< the category buttons
  std::vector<Ref<GameObject>> botomPanel_;  ///< bottom bar: child 0 of each is its highlight
  int BusNumber = 0;

  static void describe(TypeBuilder<GaragePanel>& d);
};

/// Whether a text is a whole decimal number (optionally signed), and its value.
bool parseWholeNumber(const std::string& s, int& out);

}  // namespace cb
