#include "platform/ui/Register.h"

#include "platform/core/Describe.h"
#include "platform/ui/Text.h"

namespace cb {

void registerUiTypes(TypeRegistry& r) { r.add<Text>("Text"); }

}  // namespace cb
