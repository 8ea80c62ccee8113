#include "menu/Register.h"

#include "menu/ScreenManager.h"
#include "menu/UiAnmations.h"
#include "platform/core/Describe.h"

namespace cb {

void registerMenuTypes(TypeRegistry& r) {
  r.add<UiAnmations>("UiAnmations");
  r.add<ScreenManager>("ScreenManager");
}

}  // namespace cb
