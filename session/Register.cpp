#include "session/Register.h"

#include "platform/core/Describe.h"
#include "session/GameController.h"
#include "session/LoadingScript.h"
#include "session/ScreenManager.h"
#include "session/UiAnmations.h"

#include "session/GameManager.h"
#include "session/PenaltyLog.h"
#include "session/omni.h"

namespace cb {

void registerSessionTypes(TypeRegistry& r) {
  r.add<LoadingScript>("LoadingScript");
  r.add<GameController>("GameController");
  r.add<UiAnmations>("UiAnmations");
  r.add<ScreenManager>("ScreenManager");
}

void resetSessionState() {
  GameManager::Instance().resetForTests();
  omni::reset();
  penalty_log::clear();
}

}  // namespace cb
