#include "platform/nav/Register.h"

#include "platform/core/Describe.h"
#include "platform/nav/NavMesh.h"

namespace cb {
void registerNavTypes(TypeRegistry& r) { r.add<NavMeshSurface>("NavMeshSurface"); }
}  // namespace cb
