#pragma once
// The light cycle of one signal head: green, amber, red, repeating. It lights
// the matching lamp and switches the signal's zones: the green zones are
// active on green and amber, the red zones on red, so a bus that crosses on
// red is charged and one that crosses on green is not. Heads of crossing
// roads share the cycle lengths and differ by `offset`.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class MeshRenderer;

class TrafficLight : public Component {
 public:
  enum class Phase { Green = 0, Amber = 1, Red = 2 };

  Ref<MeshRenderer> redLamp, amberLamp, greenLamp;
  std::vector<Ref<GameObject>> redZones;    ///< active while red (RedColScript objects)
  std::vector<Ref<GameObject>> greenZones;  ///< active while green or amber (GreenColScript objects)
  float greenTime = 12.f;  ///< seconds
  float amberTime = 3.f;   ///< seconds
  float redTime = 15.f;    ///< seconds
  float offset = 0.f;      ///< seconds into the cycle at the start
  Color redColor{1.f, 0.1f, 0.05f, 1.f};
  Color amberColor{1.f, 0.65f, 0.f, 1.f};
  Color greenColor{0.1f, 1.f, 0.2f, 1.f};
  float dim = 0.15f;       ///< brightness of an unlit lamp, fraction of its colour

  Phase phase() const { return phase_; }
  /// The phase at `t` seconds into a cycle that starts on green.
  Phase phaseAt(float t) const;
  /// Seconds until the light next changes.
  float timeToChange() const;

  void Awake() override;
  void Update() override;

  static void describe(TypeBuilder<TrafficLight>& d);

 private:
  void apply(bool force);
  float cycle() const { return greenTime + amberTime + redTime; }
  float cyclePos(float t) const;
  float t_ = 0.f;  // seconds into the cycle
  // Below this t_ the phase is still phase_ (a little short of the change, so
  // rounding cannot hide one); valid while the cycle's times are `quietFor_`.
  float quietUntil_ = 0.f;
  Vec3 quietFor_{-1.f, -1.f, -1.f};
  void noteQuiet();
  Phase phase_ = Phase::Green;
  bool applied_ = false;
};

}  // namespace cb
