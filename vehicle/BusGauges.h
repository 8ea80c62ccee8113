#pragma once
// The driving screen's gauges: the speedometer (km/h of the bus's body), the
// gear the gearbox has engaged (R while reversing, N in neutral, D1.. in the
// forward gears) and whether the engine runs. Reads the car controller's
// active player vehicle every frame and writes its texts; any text left
// unset is skipped.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Text;
class CarController;

class BusGauges : public Component {
 public:
  Ref<Text> speedText;   ///< whole km/h, e.g. "42"
  Ref<Text> gearText;    ///< "R", "N", "D1".."D6"
  Ref<Text> engineText;  ///< engineOnText or engineOffText
  std::string engineOnText = "ENGINE ON";
  std::string engineOffText = "ENGINE OFF";
  Color engineOnColor{0.50f, 0.90f, 0.50f, 1.f};   ///< on the gauges' dark panel
  Color engineOffColor{1.00f, 0.55f, 0.50f, 1.f};
  Color reverseColor{1.00f, 0.70f, 0.35f, 1.f};    ///< the gear while reversing
  Color gearColor{1.f, 1.f, 1.f, 1.f};

  void Update() override;

  /// The texts for a vehicle (null: no vehicle, the gauges read 0, N, off).
  static int speedKmh(const CarController* car);
  static std::string gearLabel(const CarController* car);

  static void describe(TypeBuilder<BusGauges>& d);
};

}  // namespace cb
