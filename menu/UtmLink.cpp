/*
 * Rotates promoted apps on one tile and opens the store page of the current one. Enabling the tile
 * starts a coroutine that waits, shows one entry, advances the index and starts itself again. A
 * tap reads only currlink, which both OnEnable and the coroutine keep in step with the picture.
 */
#include "menu/UtmLink.h"

#include <spdlog/spdlog.h>

#include "menu/StoreLinks.h"
#include "platform/core/Describe.h"
#include "platform/ui/Image.h"

namespace cb {

void PromotionGameInfo::describe(TypeBuilder<PromotionGameInfo>& d) {
  d.field("link", &PromotionGameInfo::link, "the promoted app's store identifier");
  d.field("gameIcon", &PromotionGameInfo::gameIcon, "its picture");
}

void UtmLink::OnEnable() {
  if (Info.empty()) {
    spdlog::warn("UtmLink on {}: no promoted apps", gameObject().name);
    return;
  }
  // The index can be set in the scene, so it may not fit the list.
  if (counter < 0 || counter >= static_cast<int>(Info.size())) counter = 0;
  StartCoroutine(ChangeImages());
  // A tap opens the game the tile pictures: the scene's first picture is
  // entry `counter`, later the entry shown last.
  const bool shownOk = shown_ >= 0 && shown_ < static_cast<int>(Info.size());
  currlink = Info[static_cast<size_t>(shownOk ? shown_ : counter)].link;
}

Routine UtmLink::ChangeImages() {
  co_await Wait(3.f);
  if (counter < 0 || counter >= static_cast<int>(Info.size())) counter = 0;
  const PromotionGameInfo& shown = Info[static_cast<size_t>(counter)];
  if (Image* i = AdIcon.get()) i->sprite = shown.gameIcon;
  currlink = shown.link;
  // Must be stored before counter moves on, as OnEnable uses it to match the link to the picture.
  shown_ = counter;
  // Three entries give 0, 1, 2, 0.
  if (++counter >= static_cast<int>(Info.size())) counter = 0;
  StartCoroutine(ChangeImages());
}

std::string UtmLink::linkAddress() const {
  return store::webDetails(currlink, "utm_source=" + store::appIdentifier());
}

void UtmLink::GetLink() {
  if (currlink.empty()) return;
  store::open(linkAddress());
}

void UtmLink::describe(TypeBuilder<UtmLink>& d) {
  d.field("Info", &UtmLink::Info, "the promoted apps");
  d.field("AdIcon", &UtmLink::AdIcon, "the tile's picture");
  d.field("counter", &UtmLink::counter, "index of the next app to show");
  d.method("GetLink", &UtmLink::GetLink);
}

}  // namespace cb
