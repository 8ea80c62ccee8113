/*
 * Registers the fields of LOD and LODGroup and the ForceLOD method with the type description; the
 * forced level and currentLOD are not registered as fields.
 */
#include "platform/render/LODGroup.h"

#include "platform/core/Describe.h"

namespace cb {

void LOD::describe(TypeBuilder<LOD>& d) {
  d.field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight, "share of screen height 0..1");
  d.field("renderers", &LOD::renderers, "objects drawn at this level");
}

void LODGroup::describe(TypeBuilder<LODGroup>& d) {
  d.field("lods", &LODGroup::lods, "levels, most detailed first");
  d.field("size", &LODGroup::size, "metres");
  d.method("ForceLOD", &LODGroup::ForceLOD);
}

}  // namespace cb
