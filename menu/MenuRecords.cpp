/*
 * Switches the looks of the menu's toggles, selectable entries and garage items, fills in the
 * showroom's figures, and names the records' fields for the scene. The operations write straight
 * to the referenced objects and do not record which look is on; price_, busPrice_ and busNo_ are
 * the only values they store. Unset references are skipped, so a partly filled record still works.
 * Saved state is not read here, so callers decide what is locked or selected.
 */
#include "menu/MenuRecords.h"

#include <charconv>

#include "menu/Pulse.h"
#include "platform/core/Describe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

void setActive(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

}  // namespace

// Accepts the text only when the number fills it: "12a" stops at the letter and fails, as do a
// leading space and a value too large for int. On failure out may already hold a partial result,
// 12 in that example, so read it only after true.
bool parseWholeNumber(const std::string& s, int& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes a minus sign but no plus, so the plus is stepped over; a lone "+" then leaves
  // nothing to parse and fails.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

void MenuPanel::describe(TypeBuilder<MenuPanel>& d) {
  d.field("HomePanel_", &MenuPanel::HomePanel_, "home screen");
  d.field("BusInfoPanel_", &MenuPanel::BusInfoPanel_, "bus showroom");
  d.field("BusGeragePanel_", &MenuPanel::BusGeragePanel_, "garage");
  d.field("BuyCoinsPanel_", &MenuPanel::BuyCoinsPanel_, "coins panel");
  d.field("ModeSelectionPanel_", &MenuPanel::ModeSelectionPanel_, "mode selection");
  d.field("controlSelectionPanel_", &MenuPanel::controlSelectionPanel_, "control selection");
  d.field("LevelSelectionPanel_", &MenuPanel::LevelSelectionPanel_, "level selection");
  d.field("ParkingLevelSelectionPanel_", &MenuPanel::ParkingLevelSelectionPanel_, "no behaviour");
  d.field("rateUsPopUp_", &MenuPanel::rateUsPopUp_, "rate-us popup");
  d.field("loading_", &MenuPanel::loading_, "loading overlay");
  d.field("MoreGamesPanel_", &MenuPanel::MoreGamesPanel_, "more-games panel");
  d.field("SettingPanel_", &MenuPanel::SettingPanel_, "settings");
  d.field("BuyProductPanel_", &MenuPanel::BuyProductPanel_, "purchase confirmation");
  d.field("offerPanel_", &MenuPanel::offerPanel_, "no behaviour");
  d.field("controlScreen", &MenuPanel::controlScreen, "no behaviour");
  d.field("PreviousPnl", &MenuPanel::PreviousPnl, "the remembered panel");
  d.field("dailyRewardPanel_", &MenuPanel::dailyRewardPanel_, "daily reward");
  d.field("notenoughycoinPanel", &MenuPanel::notenoughycoinPanel, "not-enough-coins notice");
  d.field("busGarageNextButton", &MenuPanel::busGarageNextButton, "the garage's next button");
  d.field("exitPanel_", &MenuPanel::exitPanel_, "exit dialog");
}

// Switches off child 0 and not the toggle itself, so the buttons stay visible. A toggle without
// children is skipped.
void ToggleButtons::offAllToggle() {
  for (const auto* t : {&tilt, &tap, &steering, &vrMode_})
    if (*t && (*t)->childCount() > 0) (*t)->child(0)->SetActive(false);
  setActive(sensitivity, false);
}

void ToggleButtons::describe(TypeBuilder<ToggleButtons>& d) {
  d.field("tilt", &ToggleButtons::tilt, "toggle; child 0 is its on mark");
  d.field("tap", &ToggleButtons::tap, "toggle; child 0 is its on mark");
  d.field("steering", &ToggleButtons::steering, "toggle; child 0 is its on mark");
  d.field("vrMode_", &ToggleButtons::vrMode_, "toggle; child 0 is its on mark");
  d.field("sensitivity", &ToggleButtons::sensitivity, "holds the tilt-sensitivity slider");
}

// Writes both looks, so the result does not depend on which one was on before. GamePadStatus_ is
// not touched.
void ControlAndModeSelection::ObjSelected() {
  setActive(ObjSelect, true);
  setActive(ObjUnselect, false);
}

void ControlAndModeSelection::ObjUnSelected() {
  setActive(ObjSelect, false);
  setActive(ObjUnselect, true);
}

void ControlAndModeSelection::describe(TypeBuilder<ControlAndModeSelection>& d) {
  d.field("ObjSelect", &ControlAndModeSelection::ObjSelect, "selected look");
  d.field("ObjUnselect", &ControlAndModeSelection::ObjUnselect, "unselected look");
  d.field("NextButton", &ControlAndModeSelection::NextButton, "no behaviour");
  d.field("GamePadStatus_", &ControlAndModeSelection::GamePadStatus_, "no-game-pad notice");
}

// Looks the bus up in a fixed table: bus 1 gives price 5000 and bars of 0.65 speed, 0.55 control
// and 0.50 power. Only the figures change here, not which model in Buses_ is shown.
void BusesData::SetBusInfo(int busno) {
  struct Row {
    int price;
    float speed, control, power;
  };
  static constexpr Row kBuses[] = {{0, 0.55f, 0.45f, 0.40f}, {5000, 0.65f, 0.55f, 0.50f}, {10000, 0.75f, 0.65f, 0.60f}};
  busNo_ = busno;
  // The number is stored before this check, so after a call with 3 busNo_ is 3 while price, bars
  // and label still belong to the previous bus. The limit 2 is the last row of kBuses and must
  // move with the table.
  if (busno < 0 || busno > 2) return;
  const Row& r = kBuses[busno];
  busPrice_ = r.price;
  auto bar = [](const Ref<GameObject>& g, float v) {
    if (g) g->transform().setLocalScale({v, 1, 1});
  };
  bar(BusSpeed, r.speed);
  bar(BusControl, r.control);
  bar(BusPower, r.power);
  // Bus 0 has price 0, so its label is not written and keeps whatever text it had.
  if (busno > 0 && pricetxt_) pricetxt_->text = std::to_string(r.price);
}

void BusesData::describe(TypeBuilder<BusesData>& d) {
  d.field("Buses_", &BusesData::Buses_, "the three bus models; index = bus number");
  d.field("busPrice_", &BusesData::busPrice_, "coins");
  d.field("busNo_", &BusesData::busNo_, "bus shown");
  d.field("pricetxt_", &BusesData::pricetxt_, "price label");
  d.field("BusSpeed", &BusesData::BusSpeed, "rating bar (x scale)");
  d.field("BusPower", &BusesData::BusPower, "rating bar (x scale)");
  d.field("BusControl", &BusesData::BusControl, "rating bar (x scale)");
  d.field("unlockBuses_", &BusesData::unlockBuses_, "locked overlay");
  d.field("lockBusIcon_", &BusesData::lockBusIcon_, "padlock icon");
  d.field("lockBuyBtn_", &BusesData::lockBuyBtn_, "buy button");
  d.field("nextBtn", &BusesData::nextBtn, "next button, owned bus only");
  d.field("busesInfo_", &BusesData::busesInfo_, "no behaviour");
  d.field("slideNextBtn_", &BusesData::slideNextBtn_, "paging arrow");
  d.field("slidePrevBtn_", &BusesData::slidePrevBtn_, "paging arrow");
}

// The normal look stays on together with the padlock; only the selected mark goes.
void BusCustomization::ObjectLock() {
  setActive(lock_, true);
  setActive(unlock_, true);
  setActive(selected_, false);
}

// Leaves selected_ as it is, so unlocking an item neither sets nor clears its mark.
void BusCustomization::ObjectUnlocked() {
  setActive(lock_, false);
  setActive(unlock_, true);
}

void BusCustomization::ObjectSelected() {
  setAnimationOn(Object.get(), true);
  setActive(lock_, false);
  setActive(unlock_, true);
  setActive(selected_, true);
}

// A stopped Pulse leaves the icon at the size it had reached, so the scale is put back to 1 here.
// The lock and normal looks are left alone, so this also suits a locked item.
void BusCustomization::ObjectDeSelected() {
  if (Object) Object->transform().setLocalScale({1, 1, 1});
  setAnimationOn(Object.get(), false);
  setActive(selected_, false);
}

// Reads the label afresh and overwrites price_ on each call, so the label is the source of the
// price: "1500" gives 1500, while "1,500", an empty label or a missing Text gives 0.
int BusCustomization::GetPrice() {
  int v = 0;
  const Text* t = priceTxt ? priceTxt->GetComponent<Text>() : nullptr;
  price_ = t && parseWholeNumber(t->text, v) ? v : 0;
  return price_;
}

void BusCustomization::describe(TypeBuilder<BusCustomization>& d) {
  d.field("Object", &BusCustomization::Object, "the item's icon");
  d.field("lock_", &BusCustomization::lock_, "padlock overlay");
  d.field("unlock_", &BusCustomization::unlock_, "normal look");
  d.field("selected_", &BusCustomization::selected_, "selected mark");
  d.field("priceTxt", &BusCustomization::priceTxt, "label with the price");
  d.field("price_", &BusCustomization::price_, "coins, parsed from the label");
}

// Color to Horn are scene objects while Color1 to Horn1 are Button components, so the similar
// names are not interchangeable.
void GaragePanel::describe(TypeBuilder<GaragePanel>& d) {
  d.field("selected", &GaragePanel::selected, "no behaviour");
  d.field("unSelected", &GaragePanel::unSelected, "no behaviour");
  d.field("BusColor_", &GaragePanel::BusColor_, "colour items");
  d.field("BusStickers_", &GaragePanel::BusStickers_, "sticker items");
  d.field("BusHorn_", &GaragePanel::BusHorn_, "horn items");
  d.field("BusTyre_", &GaragePanel::BusTyre_, "tyre items");
  d.field("BusSteering_", &GaragePanel::BusSteering_, "steering-wheel items");
  d.field("Color", &GaragePanel::Color, "tab");
  d.field("Sticker", &GaragePanel::Sticker, "tab");
  d.field("Tyre", &GaragePanel::Tyre, "tab");
  d.field("Steering", &GaragePanel::Steering, "tab");
  d.field("Horn", &GaragePanel::Horn, "tab");
  d.field("Color1", &GaragePanel::Color1, "category button");
  d.field("Sticker1", &GaragePanel::Sticker1, "category button");
  d.field("Tyre1", &GaragePanel::Tyre1, "category button");
  d.field("Steering1", &GaragePanel::Steering1, "category button");
  d.field("Horn1", &GaragePanel::Horn1, "category button");
  d.field("botomPanel_", &GaragePanel::botomPanel_, "bottom-bar buttons; child 0 the highlight");
  d.field("BusNumber", &GaragePanel::BusNumber, "no behaviour");
}

}  // namespace cb
