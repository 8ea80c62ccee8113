#include "app/lib/Registration.h"

#include "platform/core/Reflection.h"
#include "platform/audio/Register.h"
#include "platform/render/Register.h"
#include "platform/ui/Register.h"
#include "session/Register.h"

namespace cb {

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& r = TypeRegistry::instance();
  // Engine widgets first, then the game's subsystems.
  registerRenderTypes(r);
  registerAudioTypes(r);
  registerUiTypes(r);
  registerSessionTypes(r);
}

}  // namespace cb
