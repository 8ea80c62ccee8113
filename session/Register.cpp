#include "session/Register.h"

#include "platform/core/Describe.h"
#include "session/GameController.h"
#include "session/LoadingScript.h"
#include "session/ScreenManager.h"
#include "session/UiAnmations.h"

namespace cb {

void registerSessionTypes(TypeRegistry& r) {
  r.add<LoadingScript>("LoadingScript");
  r.add<GameController>("GameController");
  r.add<UiAnmations>("UiAnmations");
  r.add<ScreenManager>("ScreenManager");
}

}  // namespace cb
