/*
 * Makes the three minimap component types known to the registry under their class names.
 */
#include "platform/minimap/Register.h"

#include "platform/core/Describe.h"
#include "platform/minimap/MiniMap.h"

namespace cb {

void registerMinimapTypes(TypeRegistry& r) {
  r.add<MiniMap>("MiniMap");
  r.add<MiniMapCanvas>("MiniMapCanvas");
  r.add<MiniMapMarker>("MiniMapMarker");
}

}  // namespace cb
