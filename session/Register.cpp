#include "session/Register.h"

#include "platform/core/Describe.h"
#include "session/GameController.h"
#include "session/LoadingScript.h"

#include "session/GameManager.h"
#include "session/omni.h"

namespace cb {

void registerSessionTypes(TypeRegistry& r) {
  r.add<LoadingScript>("LoadingScript");
  r.add<GameController>("GameController");
}

void resetSessionState() {
  GameManager::Instance().resetForTests();
  omni::reset();
}

}  // namespace cb
