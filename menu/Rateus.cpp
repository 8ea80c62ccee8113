/*
 * Turns a star tap into lit stars and the gostore flag, which decides whether the rate button
 * opens the store or only closes the popup. waiting_ stays set from that tap until the store call
 * has been made, and each enabling resets both flags.
 */
#include "menu/Rateus.h"

#include "menu/StoreLinks.h"
#include "platform/core/Describe.h"
#include "platform/ui/Image.h"
#include "session/LevelRecords.h"

namespace cb {

void Rateus::OnEnable() {
  waiting_ = false;
  DefaultView();
}

void Rateus::DefaultView() {
  for (auto& s : stars)
    if (s) s->sprite = starOff;
  gostore = false;
}

// Clears first, so a lower second tap puts stars out and can withdraw gostore: val 4 and then val
// 2 leaves three lit and gostore false. A negative val just clears.
void Rateus::OnClickStar(int val) {
  DefaultView();
  if (val < 0) return;
  for (int i = 0; i <= val && i < static_cast<int>(stars.size()); ++i)
    if (stars[static_cast<size_t>(i)]) stars[static_cast<size_t>(i)]->sprite = starOn;
  if (val > 2) gostore = true;
}

void Rateus::OnClickRateUs() {
  if (waiting_) return;  // a second tap in the 0.3 s neither opens twice nor cancels
  if (gostore) {
    waiting_ = true;
    StartCoroutine(RateusWait());
  } else {
    OnLater();
  }
}

Routine Rateus::RateusWait() {
  co_await Wait(0.3f);
  store::open(store::appDetails(packagename.empty() ? store::appIdentifier() : packagename));
  waiting_ = false;
  closePopup();
}

void Rateus::OnLater() { closePopup(); }

// Closes the parent object, not the one this component sits on; without a parent nothing happens.
void Rateus::closePopup() {
  if (GameObject* p = gameObject().parent()) closePanel(p);
}

void Rateus::describe(TypeBuilder<Rateus>& d) {
  d.field("starOn", &Rateus::starOn, "picture of a lit star");
  d.field("starOff", &Rateus::starOff, "picture of an unlit star");
  d.field("stars", &Rateus::stars, "the five stars, left to right");
  d.field("packagename", &Rateus::packagename, "this game's store identifier (empty: store.appId)");
  d.method("OnClickStar", &Rateus::OnClickStar);
  d.method("OnClickRateUs", &Rateus::OnClickRateUs);
  d.method("OnLater", &Rateus::OnLater);
  d.method("DefaultView", &Rateus::DefaultView);
}

}  // namespace cb
