#pragma once
// A line through points, drawn as a flat ribbon turned towards the camera
// (the route guidance line on the road). Points are world coordinates when
// `useWorldSpace`, else the object's own.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace cb {

class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  float startWidth = 0.5f;      ///< metres at the first point
  float endWidth = 0.5f;        ///< metres at the last point
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  bool useWorldSpace = true;
  MaterialRef material;         ///< null: plain unlit colour

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Grows (with zero points) or shrinks the point list.
  void setPositionCount(int n);
  /// Ignored (and logged) for an index outside the list.
  void SetPosition(int index, const Vec3& p);
  Vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec3>& pts) { positions = pts; }

  static void describe(TypeBuilder<LineRenderer>& d);
};

}  // namespace cb
