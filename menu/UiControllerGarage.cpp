// The menu controller's coins, bus showroom and garage.
#include <spdlog/spdlog.h>

#include "menu/MenuAds.h"
#include "menu/MenuHelpers.h"
#include "menu/Pulse.h"
#include "menu/UiController.h"
#include "menu/camRot.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "vehicle/Bus.h"

namespace cb {

using menus::activeInScene;
using menus::hide;
using menus::setActive;
using menus::show;

/// One garage category: its items, tab, camera target and bus operations.
struct UiController::Category {
  // Doubles as the lookup name and as the part of the saved key that keys::Part builds, so
  // changing it would lose sight of what players already own.
  const char* name;
  // Points into the controller's garagepanel, as tab does; the table owns neither.
  std::vector<BusCustomization>* items;
  Ref<GameObject>* tab;
  int busChild;  ///< camera target: marker child of the bus model, or -1 for DefaultCamPos
  // Called on a tap whether or not the item is owned, so the player can try it before paying.
  void (Bus::*preview)(int);
  // Called once the item is owned or has just been bought.
  void (Bus::*equip)(int);
  const char* selectedKey;
  // Pointer to the field of GameManager's bus record that holds the chosen index, which lets one
  // piece of code serve the five categories.
  int32_t BusProperties::*session;
};

// Looks a category up by name and returns null for an unknown one, which callers taking a name
// from outside check. The table is static but refilled on each call, because its pointers lead
// into this controller's garagepanel. The result therefore suits immediate use and should not be
// stored.
UiController::Category* UiController::category(const std::string& name) {
  GaragePanel& g = garagepanel;
  static Category table[5];
  table[0] = {"color", &g.BusColor_, &g.Color, -1, &Bus::SetColor, &Bus::SetColor, keys::SelectedColor, &BusProperties::color};
  table[1] = {"tyre", &g.BusTyre_, &g.Tyre, 6, &Bus::SetTyres, &Bus::SetTyres, keys::SelectedTyre, &BusProperties::tyre};
  table[2] = {"sticker", &g.BusStickers_, &g.Sticker, 5, &Bus::SetSticker, &Bus::SetSticker, keys::SelectedSticker,
              &BusProperties::sticker};
  table[3] = {"steering", &g.BusSteering_, &g.Steering, 7, &Bus::SetSteering, &Bus::SetSteering, keys::SelectedSteering,
              &BusProperties::steering};
  // The one row whose preview and equip differ: tapping a horn calls CheckHornSound, and SetHorn
  // waits until it is owned.
  table[4] = {"horn", &g.BusHorn_, &g.Horn, -1, &Bus::CheckHornSound, &Bus::SetHorn, keys::SelectedHorn, &BusProperties::horn};
  for (Category& c : table)
    if (name == c.name) return &c;
  return nullptr;
}

// Finds the bus of the session, which is not necessarily the one on show: in the showroom a locked
// bus can be visible while the session keeps the last owned one. Returns null for a number outside
// the list or an empty entry, so callers test the result.
Bus* UiController::currentBus() const {
  const int n = GameManager::Instance().bus.number;
  if (n < 0 || n >= static_cast<int>(busesData.Buses_.size())) return nullptr;
  GameObject* g = busesData.Buses_[static_cast<size_t>(n)].get();
  return g ? g->GetComponentInChildren<Bus>(true) : nullptr;
}

// A null marker leaves the camera where it is. GeragePanelSelectiion relies on this when a bus
// model lacks the marker it looks for.
void UiController::placeCamera(GameObject* marker) {
  if (!marker || !MainCamera_) return;
  MainCamera_->transform().setPosition(marker->transform().position());
  MainCamera_->transform().setRotation(marker->transform().rotation());
}

void UiController::setOrbit(bool on) {
  if (auto* o = MainCamera_ ? MainCamera_->GetComponent<camRot>() : nullptr) o->setEnabled(on);
}

// Coins -----------------------------------------------------------------------

void UiController::SetCoinText() {
  for (const auto& t : coins_)
    if (t) t->text = std::to_string(TotalCoins_);
}

// Adds to the saved balance and not to TotalCoins_, then brings the mirror and the labels in line
// with the result. Rewarded ads arrive here through the callback registered in Start.
void UiController::AddCoins(int coins) {
  TotalCoins_ = keys::SaturatedCoins(keys::ReadCoins(), coins);
  Prefs::SetInt(keys::Coins, TotalCoins_);
  SetCoinText();
}

void UiController::WatchVideo() { ShowAds(AdsType::reward); }

// Takes the price off without checking it, so BuyBus and BuyNowBtn compare it with the balance
// first. The price is widened before the minus sign because negating the smallest int would
// overflow.
void UiController::applyPay(int price) {
  TotalCoins_ = keys::SaturatedCoins(TotalCoins_, -static_cast<long long>(price));
  Prefs::SetInt(keys::Coins, TotalCoins_);
  SetCoinText();
}

// Restoring at start ----------------------------------------------------------

void UiController::restoreGarage() {
  // Brings the garage and showroom in line with the saved keys: owned or locked, selected or not,
  // and the session's choices. The default parts must have been granted before this runs, or item
  // 0 would show as locked.
  GameManager& gm = GameManager::Instance();
  for (size_t i = 0; i < 5; ++i) {
    for (const char* name : {"color", "horn", "steering", "tyre", "sticker"}) {
      Category* c = category(name);
      // Categories may hold fewer than five items, so a short one is passed over while the others
      // go on.
      if (i >= c->items->size()) continue;
      BusCustomization& item = (*c->items)[i];
      if (Prefs::GetInt(keys::Part(name, static_cast<int>(i)), 0) == 1)
        item.ObjectUnlocked();
      else
        item.ObjectLock();
      const int sel = Prefs::GetInt(c->selectedKey, 0);
      if (sel == static_cast<int>(i)) {
        item.ObjectSelected();
        // The session gets the saved index when the loop meets the item it belongs to. If no item
        // here matches, the session field keeps its earlier value.
        gm.bus.*(c->session) = sel;
      } else {
        item.ObjectDeSelected();
      }
    }
  }
  const int selected = Prefs::GetInt(keys::SelectedBus, 0);
  for (int j = 0; j < 3 && j < static_cast<int>(busesData.Buses_.size()); ++j) {
    GameObject* b = busesData.Buses_[static_cast<size_t>(j)].get();
    if (selected == j) {
      // Must come before currentBus below, which reads this number to find the model.
      gm.bus.number = j;
      if (b) b->SetActive(true);
      busesData.SetBusInfo(j);
      if (Bus* bus = currentBus()) bus->SetBusProperties();
    } else if (b) {
      b->SetActive(false);
    }
    if (Prefs::GetInt(keys::Bus(j), 0) == 1) BusUnlocked();
  }
}

// Showroom --------------------------------------------------------------------

namespace {
// Reads the visible bus from the models' own active flags, so there is no separate index to keep
// in step. Gives the lowest active index, or -1 if none is active.
int shownBus(const BusesData& d) {
  for (size_t i = 0; i < d.Buses_.size(); ++i)
    if (d.Buses_[i] && d.Buses_[i]->activeSelf()) return static_cast<int>(i);
  return -1;
}
}  // namespace

void UiController::StartBusInfoPanel() {
  menus::customEvent("PlayMenu");
  ShowAds(AdsType::hideBigBanner);
  const int shown = shownBus(busesData);
  // The showroom has three places, 0 to 2. At bus 0 the back arrow goes, at bus 2 the forward one,
  // and at bus 1 both stay.
  setActive(busesData.slidePrevBtn_, shown != 0);
  setActive(busesData.slideNextBtn_, shown != 2);
  hide(menuPanel.HomePanel_);
  show(menuPanel.BusInfoPanel_);
  setOrbit(true);
  placeCamera(DefaultCamPos.get());
}

// Steps forward from bus 0 or 1; from bus 2, or with none shown, nothing happens. From 0 to 1 the
// back arrow returns, and from 1 to 2 the forward arrow goes.
void UiController::SetNextBusNumber() {
  GameManager& gm = GameManager::Instance();
  const int shown = shownBus(busesData);
  if (shown != 0 && shown != 1) return;
  const int next = shown + 1;
  // Checked before anything is switched, so a list with fewer than three buses keeps its last one
  // on show.
  if (static_cast<size_t>(next) >= busesData.Buses_.size()) return;
  setActive(busesData.Buses_[static_cast<size_t>(shown)], false);
  setActive(busesData.Buses_[static_cast<size_t>(next)], true);
  if (next == 1) setActive(busesData.slidePrevBtn_, true);
  if (next == 2) setActive(busesData.slideNextBtn_, false);
  // Browsing onto a locked bus leaves the session at the last owned one, so a bus that was not
  // bought cannot become the one to drive.
  if (Prefs::GetInt(keys::Bus(next), 0) == 1) gm.bus.number = next;
  busesData.SetBusInfo(next);
  SetBusPriceBtn(next);
}

// The mirror of SetNextBusNumber. Stepping back always lands on 0 or 1, so the list needs no
// length check.
void UiController::SetPrevBusNumber() {
  GameManager& gm = GameManager::Instance();
  const int shown = shownBus(busesData);
  if (shown != 1 && shown != 2) return;
  const int prev = shown - 1;
  setActive(busesData.Buses_[static_cast<size_t>(shown)], false);
  setActive(busesData.Buses_[static_cast<size_t>(prev)], true);
  if (prev == 1) {
    setActive(busesData.slideNextBtn_, true);
    if (Prefs::GetInt(keys::Bus(1), 0) == 1) gm.bus.number = 1;
  } else {
    setActive(busesData.slidePrevBtn_, false);
    // No ownership test here, since bus 0 is free; SetBusPriceBtn writes its key a moment later.
    gm.bus.number = 0;
  }
  busesData.SetBusInfo(prev);
  SetBusPriceBtn(prev);
}

// Shows the bus as locked or unlocked. Coming to an owned bus also saves it as the selected one,
// so browsing is enough to choose it for the next launch.
void UiController::SetBusPriceBtn(int n) {
  if (n == 0) Prefs::SetInt(keys::Bus(0), 1);
  if (Prefs::GetInt(keys::Bus(n), 0) == 0) {
    BusLocked();
  } else {
    Prefs::SetInt(keys::SelectedBus, n);
    BusUnlocked();
  }
}

// Besides showing the lock and the buy button it hides the next button, which keeps the player
// from going on with a bus not yet owned.
void UiController::BusLocked() {
  setActive(busesData.unlockBuses_, true);
  setActive(busesData.lockBusIcon_, true);
  setActive(busesData.lockBuyBtn_, true);
  setActive(busesData.nextBtn, false);
}

void UiController::BusUnlocked() {
  setActive(busesData.unlockBuses_, false);
  setActive(busesData.lockBusIcon_, false);
  setActive(busesData.lockBuyBtn_, false);
  setActive(busesData.nextBtn, true);
}

// Buys the bus described in busesData, using the number and price stored there. A balance equal to
// the price is enough: 3000 coins buy a bus for 3000 and leave 0. With less, the "not enough
// coins" panel opens and nothing is saved.
void UiController::BuyBus() {
  const int n = busesData.busNo_, price = busesData.busPrice_;
  if (Prefs::GetInt(keys::Bus(n), 0) == 0) {
    if (TotalCoins_ < price) {
      show(menuPanel.notenoughycoinPanel);
      return;
    }
    Prefs::Batch save;  // price, bus and selection: all saved or none
    applyPay(price);
    Prefs::SetInt(keys::Bus(n), 1);
    Prefs::SetInt(keys::SelectedBus, n);
    GameManager::Instance().bus.number = n;
    BusUnlocked();
  } else {
    // Already owned: the bus is selected and no coins are taken, so pressing the button twice does
    // not charge twice.
    BusUnlocked();
    Prefs::SetInt(keys::SelectedBus, n);
  }
}

// Garage tabs -----------------------------------------------------------------

void UiController::StartGeragePanel() {
  // Opens the garage on the colour tab, with entry 1 of the bottom bar marked as in
  // openGarageColourTab. The old tabs and marks are cleared first so that nothing from the last
  // visit remains lit.
  menus::customEvent("BusCustomization");
  OffGaragePanelObject();
  for (const auto& b : garagepanel.botomPanel_)
    if (b && b->childCount() > 0) b->child(0)->SetActive(false);
  show(garagepanel.Color);
  if (garagepanel.botomPanel_.size() > 1 && garagepanel.botomPanel_[1] && garagepanel.botomPanel_[1]->childCount() > 0)
    garagepanel.botomPanel_[1]->child(0)->SetActive(true);
  const int n = GameManager::Instance().bus.number;
  // Swaps the visible model for the session's bus. A player who was looking at a locked bus in the
  // showroom therefore customises the last owned one instead.
  for (size_t i = 0; i < busesData.Buses_.size(); ++i) setActive(busesData.Buses_[i], static_cast<int>(i) == n);
  // Each tab puts the camera at a marker of its own, and an active orbit could move it away again.
  // The showroom switches the orbit back on.
  setOrbit(false);
  if (Bus* b = currentBus()) b->SetBusProperties();
  placeCamera(DefaultCamPos.get());
  hide(menuPanel.BusInfoPanel_);
  show(menuPanel.BusGeragePanel_);
  GeragePanelSelectiion("color");
}

// Opens one tab and closes the rest. The next button and the purchase panel are reset first,
// because an unowned item tapped in the previous tab may have hidden the one and opened the other.
void UiController::GeragePanelSelectiion(const std::string& name) {
  setActive(menuPanel.busGarageNextButton, true);
  setActive(menuPanel.BuyProductPanel_, false);
  OffGaragePanelObject();
  if (Category* c = category(name)) {
    GameObject* target = DefaultCamPos.get();
    if (c->busChild >= 0) {
      const int n = GameManager::Instance().bus.number;
      GameObject* model = n >= 0 && n < static_cast<int>(busesData.Buses_.size()) ? busesData.Buses_[static_cast<size_t>(n)].get() : nullptr;
      // The marker is a child of the bus model, so tyres with index 6 need a model of at least
      // seven children. A smaller or missing model gives null, and placeCamera then leaves the
      // view unchanged.
      target = model && model->childCount() > static_cast<size_t>(c->busChild) ? model->child(static_cast<size_t>(c->busChild)) : nullptr;
    }
    placeCamera(target);
    show(*c->tab);
  }
  // Stored even for an unknown name; BuyThings then finds no category and returns.
  selectionname = name;
}

void UiController::OffGaragePanelObject() {
  for (const auto* t : {&garagepanel.Horn, &garagepanel.Sticker, &garagepanel.Steering, &garagepanel.Tyre, &garagepanel.Color})
    if (activeInScene(*t)) hide(*t);
}

// Clears the mark and animation of the whole bottom bar, then lights entry n. A number outside the
// bar leaves it unlit. The short lock at the end follows every change of button.
void UiController::SelectedBtn(int n) {
  for (const auto& b : garagepanel.botomPanel_) {
    if (!b) continue;
    if (b->childCount() > 0) b->child(0)->SetActive(false);
    setAnimationOn(b.get(), false);
  }
  if (n >= 0 && n < static_cast<int>(garagepanel.botomPanel_.size())) {
    const auto& b = garagepanel.botomPanel_[static_cast<size_t>(n)];
    if (b && b->childCount() > 0) b->child(0)->SetActive(true);
    setAnimationOn(b.get(), true);
  }
  btnnum = n;
  if (Bus* b = currentBus()) b->SetBusProperties();
  doInterectable();
}

// Disables the five category buttons for half a second, so a quick second tap cannot change tabs
// again straight away. The delayed call finds RemoveInterectable by its registered name.
void UiController::doInterectable() {
  for (auto* b : {&garagepanel.Color1, &garagepanel.Sticker1, &garagepanel.Tyre1, &garagepanel.Steering1, &garagepanel.Horn1})
    if (*b) (*b)->interactable = false;
  Invoke("RemoveInterectable", 0.5f);
}

void UiController::RemoveInterectable() {
  for (auto* b : {&garagepanel.Color1, &garagepanel.Sticker1, &garagepanel.Tyre1, &garagepanel.Steering1, &garagepanel.Horn1})
    if (*b) (*b)->interactable = true;
}

// Items -----------------------------------------------------------------------

void UiController::itemTapped(const std::string& name, int i) {
  // Item 0 is free in its category. The key is written before selectOrOffer reads it, so tapping
  // the item selects it and never offers it for sale.
  if (i == 0) Prefs::SetInt(keys::Part(name, 0), 1);
  if (Prefs::GetInt(keys::Part(name, i), 0) != 1) selectedProductNo = i;
  selectOrOffer(name, i);
}

void UiController::SetColorPriceBtn(int n) {
  spdlog::debug("colour item {}", n);
  itemTapped("color", n);
}
void UiController::SetTyrePriceBtn(int n) { itemTapped("tyre", n); }
void UiController::SetStickerPriceBtn(int n) { itemTapped("sticker", n); }
void UiController::SetSteeringPriceBtn(int n) { itemTapped("steering", n); }
void UiController::SetHornPriceBtn(int n) { itemTapped("horn", n); }
// These five go straight to selectOrOffer, without the grant of item 0 that the price-button
// handlers above make through itemTapped.
void UiController::SetBusColor(int i) { selectOrOffer("color", i); }
void UiController::SetBusTyre(int i) { selectOrOffer("tyre", i); }
void UiController::SetBusSticker(int i) { selectOrOffer("sticker", i); }
void UiController::SetBusSteering(int i) { selectOrOffer("steering", i); }
void UiController::SetBusHorn(int i) { selectOrOffer("horn", i); }

// The common path for a tapped item: preview it on the bus, remember it, then select it if owned
// or offer it if not. An unknown category or an index outside its list returns before anything
// changes.
void UiController::selectOrOffer(const std::string& name, int i) {
  Category* c = category(name);
  if (!c || i < 0 || i >= static_cast<int>(c->items->size())) return;
  Bus* bus = currentBus();
  if (bus) (bus->*(c->preview))(i);
  // Number and category are stored together, for BuyNowBtn to know what is being bought and
  // PriceBtnPress what to offer again.
  selectedProductNo = i;
  productName_ = name;
  BusCustomization& item = (*c->items)[static_cast<size_t>(i)];
  const int price = item.GetPrice();
  const int owned = Prefs::GetInt(keys::Part(name, i), 0);
  if (owned == 0) {
    // The next button stays hidden while the bus wears a part that has not been paid for.
    setActive(menuPanel.busGarageNextButton, false);
    // With 200 coins and a price of 500 the coin panel opens; with exactly 500 the purchase panel
    // does. The price label is filled in either case.
    show(TotalCoins_ < price ? menuPanel.BuyCoinsPanel_ : menuPanel.BuyProductPanel_);
    if (buyProductPrice) buyProductPrice->text = std::to_string(price);
  } else if (owned == 1) {
    // The whole category is cleared before one item is marked, so two can't be shown as selected.
    // Saved key, session and bus model then take the same index.
    for (auto& it : *c->items) it.ObjectDeSelected();
    Prefs::SetInt(c->selectedKey, i);
    item.ObjectSelected();
    GameManager::Instance().bus.*(c->session) = i;
    if (bus) {
      (bus->*(c->equip))(i);
      if (c->equip == &Bus::SetHorn) bus->CheckHornSound(i);
    }
    setActive(menuPanel.BuyProductPanel_, false);
    setActive(menuPanel.busGarageNextButton, true);
  }
}

// Offers the last tapped item again, in the category given, and stops the animation on the tab's
// first child. If the item has been bought meanwhile, selectOrOffer selects it instead.
void UiController::PriceBtnPress(const std::string& name) {
  Category* c = category(name);
  if (!c) return;
  if (*c->tab && (*c->tab)->childCount() > 0) setAnimationOn((*c->tab)->child(0), false);
  selectOrOffer(name, selectedProductNo);
}

// Answers the purchase confirmation. The category is that of the open tab, and nothing happens
// before a tab was opened or with an index outside its list. Too few coins bring up the notice;
// otherwise BuyNowBtn completes the purchase.
void UiController::BuyThings() {
  Category* c = category(selectionname);
  if (!c) return;
  if (selectedProductNo < 0 || selectedProductNo >= static_cast<int>(c->items->size())) return;
  const int price = (*c->items)[static_cast<size_t>(selectedProductNo)].GetPrice();
  if (TotalCoins_ < price)
    show(menuPanel.notenoughycoinPanel);
  else
    BuyNowBtn();
  // Restored whether the purchase went through or not, since selectOrOffer hid it when it made the
  // offer.
  setActive(menuPanel.busGarageNextButton, true);
}

// Completes the purchase of the item that selectOrOffer remembered. It is also registered as a
// handler of its own, so it repeats the index and balance checks and does not count on BuyThings
// having made them.
void UiController::BuyNowBtn() {
  setActive(menuPanel.BuyProductPanel_, false);
  if (productName_.empty()) return;
  Category* c = category(productName_);
  const int n = selectedProductNo;
  if (!c || n < 0 || n >= static_cast<int>(c->items->size())) return;
  BusCustomization& item = (*c->items)[static_cast<size_t>(n)];
  const int price = item.GetPrice();
  if (TotalCoins_ < price) return;  // the balance must cover the price
  // Done after the last check, so a refused purchase leaves the previous selection marked.
  for (auto& it : *c->items) it.ObjectDeSelected();
  {
    // The inner block ends the batch before the item, the session and the bus are updated. A price
    // of 300 from 1000 coins is stored as 700 together with the new part and its selection.
    Prefs::Batch save;  // price, part and selection: all saved or none
    applyPay(price);
    Prefs::SetInt(keys::Part(productName_, n), 1);
    Prefs::SetInt(c->selectedKey, n);
  }
  item.ObjectSelected();
  GameManager::Instance().bus.*(c->session) = n;
  // The item was previewed when tapped, but a horn still needs this step, because its preview does
  // not call SetHorn.
  if (Bus* bus = currentBus()) (bus->*(c->equip))(n);
}

}  // namespace cb
