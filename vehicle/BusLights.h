#pragma once
// The bus's lamps: headlights (off, dipped, full), tail lights with the
// headlights, brake lights while the brake pedal is held, and the indicators
// blinking on the side the cockpit chose. Each lamp is an unlit mesh whose
// colour this component sets every frame.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class BusLights : public Component {
 public:
  Ref<GameObject> headLights, tailLights, brakeLights, indicatorLeft, indicatorRight;
  Color offColor{0.55f, 0.55f, 0.52f, 1};       ///< any lamp's glass when dark
  Color headColor{1.f, 0.97f, 0.82f, 1};        ///< dipped headlights
  Color fullColor{1.f, 1.f, 1.f, 1};            ///< full beam
  Color tailColor{0.85f, 0.08f, 0.06f, 1};
  Color tailOffColor{0.38f, 0.07f, 0.06f, 1};
  Color indicatorColor{1.f, 0.62f, 0.08f, 1};
  Color indicatorOffColor{0.5f, 0.36f, 0.15f, 1};
  float blinkPerSecond = 1.5f;                  ///< indicator flashes a second

  /// 0 off, 1 dipped, 2 full beam.
  void SetHeadlights(int level) { head_ = level < 0 || level > 2 ? 0 : level; }
  /// 0 none, 1 left, 2 right.
  void SetIndicator(int side) { indicator_ = side == 1 || side == 2 ? side : 0; }
  int headlights() const { return head_; }
  int indicatorSide() const { return indicator_; }

  void Update() override;
  static void describe(TypeBuilder<BusLights>& d);

  /// The lamps of the player's bus (the active object tagged "Player"), or null.
  static BusLights* ofPlayer();

 private:
  int head_ = 0;
  int indicator_ = 0;
};

}  // namespace cb
