#pragma once
// The route guidance line: a path over the roads' navigation mesh from this
// object (on the bus) to a destination, drawn by the own LineRenderer and
// recomputed every `recalculationTime` seconds so it follows the bus.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavMesh.h"

namespace cb {

template <class T>
class TypeBuilder;
class LineRenderer;

class NavmeshPathDraw : public Component {
 public:
  /// The most recently created guidance line.
  static inline Ref<NavmeshPathDraw> Instance;
  Ref<GameObject> destination;     ///< where the line leads; nothing is drawn without it
  bool recalculatePath = true;     ///< recompute periodically
  float recalculationTime = 0.1f;  ///< seconds between recomputations
  int groundLayers = -1;           ///< layer mask of the ground under the probes
  /// Career levels: lead to the open bus stop (the pick-up, then the drop-off)
  /// whenever `destination` is missing or no longer active.
  bool followOpenStop = false;

  void Awake() override;
  void Update() override;

  void Draw();
  void Stop();

  const NavMeshPath& path() const { return path_; }
  bool stopped() const { return stopped_; }

  static void describe(TypeBuilder<NavmeshPathDraw>& d);

 private:
  Vec3 probe(const Vec3& p) const;
  Ref<LineRenderer> lr_;
  NavMeshPath path_;
  float time_ = 0.f;
  bool stopped_ = false;
};

}  // namespace cb
