#pragma once
// Levels of detail: of the listed objects' renderers only one level is drawn,
// chosen for each camera by distance: the first level whose transition height
// the object still fills at its distance (size / (2 d tan(fov / 2)) of the
// screen's height). A renderer listed in several levels shows in each of them
// (a building's body is in all its levels, its shop fronts in the near ones);
// past the last level nothing is drawn. Used by the traffic cars, the
// city's buildings and street lamps; the render pass picks the level.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class GameObject;

struct LOD {
  /// Smallest share of the screen height (0..1) at which this level is drawn.
  float screenRelativeTransitionHeight = 0.f;
  /// Objects whose mesh renderers (with their children's) make this level.
  std::vector<Ref<GameObject>> renderers;

  static void describe(TypeBuilder<LOD>& d);
};

class LODGroup : public Component {
 public:
  std::vector<LOD> lods;  ///< most detailed first
  float size = 1.f;       ///< metres: the object's height used for the choice

  int lodCount() const { return static_cast<int>(lods.size()); }
  /// Forces one level (-1 returns to automatic choice).
  void ForceLOD(int index) { forced_ = index; }
  int forcedLOD() const { return forced_; }
  /// The level chosen in the last frame, -1 when none was (culled).
  int currentLOD = 0;

  static void describe(TypeBuilder<LODGroup>& d);

 private:
  int forced_ = -1;
};

}  // namespace cb
