// The menu controller's ways to the app store: the rate-us popup, the
// more-games panel and the maker's developer page.
#include "menu/MenuHelpers.h"
#include "menu/StoreLinks.h"
#include "menu/UiController.h"

namespace cb {

using menus::hide;
using menus::show;

// Trades the top banner for the big one while the popup is open; every way of closing it has to
// undo both requests.
void UiController::clickRateUs() {
  ShowAds(AdsType::showBigBanner);
  ShowAds(AdsType::hideMTopBanner);
  PlayBtnSound();
  show(menuPanel.rateUsPopUp_);
}

// Leaves the ad swap to RateUsBtn, which by itself does not close the popup.
void UiController::rateUsOff() {
  RateUsBtn();
  hide(menuPanel.rateUsPopUp_);
}

void UiController::RateUsBtn() {
  ShowAds(AdsType::hideBigBanner);
  ShowAds(AdsType::showMTopBanner);
}

void UiController::RateUsLink() { store::open(store::webDetails(store::appIdentifier())); }

void UiController::MoreGamesPopUpOn() {
  ShowAds(AdsType::showBigBanner);
  ShowAds(AdsType::hideMTopBanner);
  hide(menuPanel.HomePanel_);
  show(menuPanel.MoreGamesPanel_);
}

void UiController::MoreGamesPopUpOff() {
  ShowAds(AdsType::hideBigBanner);
  ShowAds(AdsType::showMTopBanner);
  hide(menuPanel.MoreGamesPanel_);
  show(menuPanel.HomePanel_);
}

// Opens the store half a second after the click sound is requested. Invoke takes the method by
// name, so renaming moreGames means changing this string too.
void UiController::clickMoreGames() {
  PlayBtnSound();
  Invoke("moreGames", 0.5f);
}

void UiController::moreGames() { MoreGamesLink(); }

void UiController::MoreGamesLink() { store::open(store::developerPage()); }

}  // namespace cb
