#include "session/Register.h"

#include "platform/core/Describe.h"
#include "session/GameController.h"
#include "session/LoadingScript.h"

namespace cb {

void registerSessionTypes(TypeRegistry& r) {
  r.add<LoadingScript>("LoadingScript");
  r.add<GameController>("GameController");
}

}  // namespace cb
