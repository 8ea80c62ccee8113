/*
 * Ties each menu component class to the text name it is registered under. Plain records such as
 * Level or DaysNumber are not added, since they are not components but fields inside one.
 */
#include "menu/Register.h"

#include "menu/ClaimRewardScript.h"
#include "menu/LevelSelection.h"
#include "menu/Pulse.h"
#include "menu/Rateus.h"
#include "menu/UtmLink.h"
#include "menu/UiController.h"
#include "menu/camRot.h"
#include "menu/menu.h"
#include "menu/swipe.h"
#include "platform/core/Describe.h"

namespace cb {

void registerMenuTypes(TypeRegistry& r) {
  r.add<UiController>("UiController");
  r.add<LevelSelection>("LevelSelection");
  r.add<swipe>("swipe");
  r.add<swipModeSelection>("swipModeSelection");
  r.add<camRot>("camRot");
  r.add<Pulse>("Pulse");
  r.add<ClaimRewardScript>("ClaimRewardScript");
  r.add<Rateus>("Rateus");
  r.add<UtmLink>("UtmLink");
  r.add<menu>("menu");
}

}  // namespace cb
