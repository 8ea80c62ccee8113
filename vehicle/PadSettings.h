#pragma once
// The game pad's dead zone and sensitivity as two sliders of a settings
// panel. They show the installation's options when the panel opens and,
// moved, apply at once (the pad's axes are shaped as they arrive) and are
// kept in config.json ("pad.deadZone", "pad.sensitivity"), not in the saved
// settings store.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Slider;
class Text;

class PadSettings : public Component {
 public:
  Ref<Slider> deadZoneSlider;     ///< 0 .. 0.9 of the stick's travel
  Ref<Slider> sensitivitySlider;  ///< 0.1 .. 4
  Ref<Text> deadZoneText;         ///< e.g. "15 %"
  Ref<Text> sensitivityText;      ///< e.g. "1.0x"

  void OnEnable() override;
  void SetDeadZone(float v);
  void SetPadSensitivity(float v);

  static void describe(TypeBuilder<PadSettings>& d);

 private:
  void showTexts();
  void keep();  // writes config.json when the run has one
};

}  // namespace cb
