#pragma once
// The menu's way to the single ad controller: ad commands and analytics
// events, each doing nothing while no controller exists.
#include <string>

#include "session/AdsType.h"

namespace cb::menus {

void showAds(AdsType type);
void customEvent(const std::string& name);

}  // namespace cb::menus
