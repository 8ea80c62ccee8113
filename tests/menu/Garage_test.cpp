// Coins, the bus showroom and the garage on the shipped menu scene.
#include <gtest/gtest.h>

#include "ads/GoogleAdMobController.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

// Presses the menu's buttons and compares the saved keys, the session state in GameManager and the
// objects on screen with what a purchase, a selection or a reward should leave. The parameterised
// tests run once per row of kCategories, so one body covers each kind of bus part. Balances and
// ownership go into Prefs before the menu is loaded, and part prices are read from the scene's own
// labels, so a changed price needs no change in those tests. Handlers are called directly where
// the matching button is hidden, because tap insists on an active one.
constexpr const char* kGarage = "Canvas/BusGeragePanel";
constexpr const char* kShowroom = "Canvas/BusInfoPanel";

struct Category {
  const char* key;   // saved-key prefix
  const char* tab;   // tab object
  const char* selectedKey;
  // Pointer to member: bus.*session reads the equipped index of whichever category is running, so
  // the field has to be an int32_t of BusProperties.
  int32_t BusProperties::*session;
};
const Category kCategories[] = {{"color", "Color", keys::SelectedColor, &BusProperties::color},
                                {"tyre", "Tyre", keys::SelectedTyre, &BusProperties::tyre},
                                {"sticker", "Sticker", keys::SelectedSticker, &BusProperties::sticker},
                                {"steering", "Steering", keys::SelectedSteering, &BusProperties::steering},
                                {"horn", "Horn", keys::SelectedHorn, &BusProperties::horn}};

class Garage : public MenuTest, public ::testing::WithParamInterface<Category> {
 protected:
  // Items count from zero: for the color row, item(2) is Canvas/BusGeragePanel/Color/Item2.
  std::string item(int k) const { return std::string(kGarage) + "/" + GetParam().tab + "/Item" + std::to_string(k); }
  // Needs a loaded menu but not a visible tab, since at() also finds inactive objects. std::stoi
  // throws if the label does not start with a number.
  int price(int k) { return std::stoi(at(item(k) + "/Price")->GetComponent<Text>()->text); }
  // Loads the menu anew, so any other saved key a test relies on has to be written before this
  // call.
  void openGarage(int coins) {
    Prefs::SetInt(keys::Coins, coins);
    openMenu();
    tap("Canvas/HomePanel/Play");
    tap(std::string(kShowroom) + "/Garage");
    // A direct call lets no time pass, unlike tap, so the half second for the panel to settle is
    // added by hand.
    ui().GeragePanelSelectiion(GetParam().key);
    advance(0.5);
  }
};

TEST_P(Garage, EveryPriceIsAWholeNumberRisingWithTheItemAndItemZeroIsFree) {
  openMenu();
  // Starting below zero lets the free item pass the strict comparison (0 > -1), while two equal
  // prices in a row still fail.
  int last = -1;
  for (int k = 0; k < 5; ++k) {
    const std::string text = at(item(k) + "/Price")->GetComponent<Text>()->text;
    int v = -1;
    ASSERT_TRUE(parseWholeNumber(text, v)) << item(k) << " shows '" << text << "'";
    if (k == 0) {
      EXPECT_EQ(v, 0);
    }
    EXPECT_GT(v, last) << item(k);
    last = v;
  }
}

TEST_P(Garage, ABalanceEqualToThePriceBuysAndEquips) {
  // This first load serves only to read the price label; openGarage then loads the menu again with
  // exactly that balance.
  Prefs::SetInt(keys::Coins, 0);
  openMenu();
  const int p = price(2);
  openGarage(p);
  tap(item(2));
  ASSERT_TRUE(shown(std::string(kGarage) + "/BuyProduct")) << "the offer opens";
  EXPECT_FALSE(shown(std::string(kGarage) + "/Next")) << "next is hidden while the offer is open";
  EXPECT_EQ(at(std::string(kGarage) + "/BuyProduct/Price")->GetComponent<Text>()->text, std::to_string(p));
  tap(std::string(kGarage) + "/BuyProduct/Buy");
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 0);
  EXPECT_EQ(Prefs::GetInt(keys::Part(GetParam().key, 2)), 1);
  EXPECT_EQ(Prefs::GetInt(GetParam().selectedKey), 2);
  // The session copy is checked beside the saved key because the two are separate stores and both
  // must hold the new item.
  EXPECT_EQ(GameManager::Instance().bus.*(GetParam().session), 2);
  EXPECT_TRUE(at(item(2) + "/Selected")->activeSelf());
  EXPECT_FALSE(at(item(2) + "/Lock")->activeSelf());
  EXPECT_EQ(at("Canvas/TopBar/Coins/Amount")->GetComponent<Text>()->text, "0");
}

TEST_P(Garage, OneCoinLessBuysNothing) {
  openMenu();
  const int p = price(2);
  openGarage(p - 1);
  tap(item(2));
  EXPECT_TRUE(shown("Canvas/BuyCoinsPanel")) << "the coins panel opens instead of the offer";
  EXPECT_FALSE(shown(std::string(kGarage) + "/BuyProduct"));
  // tap would fail on a button inside the hidden offer, so the purchase handlers are called
  // directly from here on.
  ui().BuyThings();
  advance(0.5);
  EXPECT_TRUE(shown("Canvas/NotEnoughCoins"));
  ui().BuyNowBtn();  // even called directly it does not pay beyond the balance
  EXPECT_EQ(Prefs::GetInt(keys::Coins), p - 1);
  EXPECT_EQ(Prefs::GetInt(keys::Part(GetParam().key, 2)), 0);
}

TEST_P(Garage, AnOwnedItemIsEquippedAtOnceWithoutAnOffer) {
  Prefs::SetInt(keys::Part(GetParam().key, 3), 1);
  // With no coins at all, the item can be equipped only because its saved key marks it as owned.
  openGarage(0);
  tap(item(3));
  EXPECT_FALSE(shown(std::string(kGarage) + "/BuyProduct"));
  EXPECT_TRUE(shown(std::string(kGarage) + "/Next"));
  EXPECT_EQ(Prefs::GetInt(GetParam().selectedKey), 3);
  EXPECT_EQ(GameManager::Instance().bus.*(GetParam().session), 3);
  EXPECT_TRUE(at(item(3) + "/Selected")->activeSelf());
  // The mark has to leave the default item, not just appear on the new one.
  EXPECT_FALSE(at(item(0) + "/Selected")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Categories, Garage, ::testing::ValuesIn(kCategories),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(MenuTest, TheCategoryButtonsIgnoreTapsForHalfASecondAfterABottomBarChoice) {
  openMenu();
  tap("Canvas/HomePanel/Play");
  // A full second instead of the default half, so the category buttons accept taps before the
  // choice is made; the assertion below confirms that starting point.
  tap(std::string(kShowroom) + "/Garage", 1.0);
  auto* tyres = at(std::string(kGarage) + "/TyresBtn")->GetComponent<Button>();
  ASSERT_TRUE(tyres->IsInteractable());
  ui().SelectedBtn(2);
  EXPECT_FALSE(tyres->IsInteractable());
  // The two steps bracket the half second: still blocked at 0.4 s, free again at 0.6 s.
  advance(0.4);
  EXPECT_FALSE(tyres->IsInteractable());
  advance(0.2);
  EXPECT_TRUE(tyres->IsInteractable());
  EXPECT_TRUE(at(std::string(kGarage) + "/TyresBtn/Highlight")->activeSelf());
  EXPECT_FALSE(at(std::string(kGarage) + "/ColourBtn/Highlight")->activeSelf());
}

TEST_F(MenuTest, BusTwoForExactlyItsPriceLeavesNothingAndBecomesCurrent) {
  // Exactly the price of bus 2, so the balance must end at 0, and a strict "more than the price"
  // check would refuse the sale.
  Prefs::SetInt(keys::Coins, 10000);
  openMenu();
  tap("Canvas/HomePanel/Play");
  tap(std::string(kShowroom) + "/NextBus");
  EXPECT_TRUE(shown(std::string(kShowroom) + "/Buy")) << "bus 1 is locked";
  EXPECT_EQ(GameManager::Instance().bus.number, 0) << "a locked bus does not become current";
  tap(std::string(kShowroom) + "/NextBus");
  EXPECT_EQ(at(std::string(kShowroom) + "/Buy/Price")->GetComponent<Text>()->text, "10000");
  EXPECT_FALSE(shown(std::string(kShowroom) + "/NextBus")) << "no next arrow on the last bus";
  tap(std::string(kShowroom) + "/Buy");
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 0);
  EXPECT_EQ(Prefs::GetInt(keys::Bus(2)), 1);
  EXPECT_EQ(Prefs::GetInt(keys::SelectedBus), 2);
  EXPECT_EQ(GameManager::Instance().bus.number, 2);
  EXPECT_FALSE(shown(std::string(kShowroom) + "/Buy"));
  EXPECT_TRUE(shown(std::string(kShowroom) + "/Next"));
}

TEST_F(MenuTest, TheArrowsDoNothingAtTheEnds) {
  openMenu();
  tap("Canvas/HomePanel/Play");
  EXPECT_FALSE(shown(std::string(kShowroom) + "/Prev")) << "no previous arrow on bus 0";
  // The arrow is hidden on bus 0, so the handler is called directly to show that it stops at the
  // end by itself.
  ui().SetPrevBusNumber();
  EXPECT_TRUE(at("Showroom/ShowroomBus0")->activeSelf());
  // Three steps from bus 0 go 1, 2 and then stay at 2, as the last bus has no successor.
  ui().SetNextBusNumber();
  ui().SetNextBusNumber();
  ui().SetNextBusNumber();
  EXPECT_TRUE(at("Showroom/ShowroomBus2")->activeSelf());
  EXPECT_FALSE(at("Showroom/ShowroomBus1")->activeSelf());
  EXPECT_EQ(ui().busesData.busNo_, 2);
}

TEST_F(MenuTest, ARewardedVideoPaysThreeHundredIntoEveryCoinLabel) {
  Prefs::SetInt(keys::Coins, 50);
  openMenu();
  // Raises the reward event itself, with no video played: 50 + 300 = 350, in the saved key, the
  // controller's total and each label alike.
  GoogleAdMobController::AddReward.Invoke(GoogleAdMobController::kRewardCoins);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 350);
  EXPECT_EQ(ui().TotalCoins_, 350);
  for (const auto& t : ui().coins_) EXPECT_EQ(t->text, "350");
  // Once the menu is gone its handler is dropped: a later reward pays nothing twice.
  ASSERT_EQ(engine->scenes().loadNow("splash"), "");
  GoogleAdMobController::AddReward.Invoke(300);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 350);
}

TEST_F(MenuTest, FiveQuickTapsSwitchTheDiagnosticsOnWithFiftyThousandCoins) {
  openMenu();
  for (int i = 0; i < 4; ++i) {
    tap("Canvas/TopBar/TapArea", 0.3);
    EXPECT_FALSE(ui().isFps_) << i;
  }
  // The last tap already let 0.3 s pass, so the gap comes to 0.7 s.
  advance(0.4);  // a gap longer than 0.5 s: the next tap counts as the first
  // Eight taps have now been made in all, yet only these four count, so the switch still waits for
  // a fifth.
  for (int i = 0; i < 4; ++i) tap("Canvas/TopBar/TapArea", 0.3);
  EXPECT_FALSE(ui().isFps_);
  tap("Canvas/TopBar/TapArea", 0.3);
  EXPECT_TRUE(ui().isFps_);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 50000);
  EXPECT_TRUE(shown("Canvas/Fps"));
}

}  // namespace
}  // namespace cb::test
