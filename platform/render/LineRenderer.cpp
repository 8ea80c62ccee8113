/*
 * Edits a line's points by index and registers its fields by name; setPositionCount sets the
 * length that the indexed accessors check against.
 */
#include "platform/render/LineRenderer.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/render/MaterialCodec.h"

namespace cb {

// A negative count empties the list; cast to size_t unclamped, it would ask for an enormous size.
void LineRenderer::setPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }

void LineRenderer::SetPosition(int index, const Vec3& p) {
  if (index < 0 || index >= positionCount()) {
    spdlog::error("line renderer on {}: point {} of {} does not exist", gameObject().path(), index,
                  positionCount());
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  // An index outside the list reads as the origin without a log entry, so the result looks like a
  // real point at zero.
  if (index < 0 || index >= positionCount()) return Vec3(0);
  return positions[static_cast<size_t>(index)];
}

void LineRenderer::describe(TypeBuilder<LineRenderer>& d) {
  d.field("positions", &LineRenderer::positions, "points, metres");
  d.field("startWidth", &LineRenderer::startWidth, "metres");
  d.field("endWidth", &LineRenderer::endWidth, "metres");
  d.field("startColor", &LineRenderer::startColor, "RGBA 0..1");
  d.field("endColor", &LineRenderer::endColor, "RGBA 0..1");
  d.field("useWorldSpace", &LineRenderer::useWorldSpace, "points are world coordinates");
  d.field("material", &LineRenderer::material, "material name or inline material");
}

}  // namespace cb
