/*
 * Each call fetches the controller's pointer afresh and stores none, so nothing here outlives the
 * controller.
 */
#include "menu/MenuAds.h"

#include "ads/GoogleAdMobController.h"

namespace cb::menus {

void showAds(AdsType type) {
  if (GoogleAdMobController* c = GoogleAdMobController::_instance.get()) c->ShowAds(type);
}

void customEvent(const std::string& name) {
  if (GoogleAdMobController* c = GoogleAdMobController::_instance.get()) c->CustomEvent(name);
}

}  // namespace cb::menus
