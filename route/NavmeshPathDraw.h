#pragma once
// The route guidance line: a path over the roads' navigation mesh from this
// object (on the bus) to a destination, drawn by the own LineRenderer and
// recomputed every `recalculationTime` seconds so it follows the bus. In a
// run that draws nothing (headless: the render pass builds no draw lists) the
// way is only worked out when someone asks for it or drawing resumes.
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

  /// The way the line shows (worked out now if a run without drawing left it pending).
  const NavMeshPath& path();
  bool stopped() const { return stopped_; }

  static void describe(TypeBuilder<NavmeshPathDraw>& d);

 private:
  Vec3 probe(const Vec3& p) const;
  /// Works the way out from where the bus and the destination are now and lays the line on it.
  void trace();
  Ref<LineRenderer> lr_;
  NavMeshPath path_;
  float time_ = 0.f;
  bool stopped_ = false;
  bool pending_ = false;  // asked for while nothing drew lines: trace when asked or drawn
};

}  // namespace cb
