/*
 * Registers rccCustomControl under a string equal to its class name.
 */
#include "vehicle/rccCustomControlRegister.h"

#include "platform/core/Describe.h"
#include "vehicle/rccCustomControl.h"

namespace cb {

void registerCockpitTypes(TypeRegistry& r) { r.add<rccCustomControl>("rccCustomControl"); }

}  // namespace cb
