#pragma once
// Test values for starting a level scene straight from its file: with
// `isTesting` on, the level controller copies the modes and switches into the
// session state at every level set-up (and, with `isExtra`, the level and the
// bus), so no menu visit is needed.
#include <cstdint>

namespace cb {

template <class T>
class TypeBuilder;

struct TestingObjs {
  bool isTesting = false;  ///< apply the values
  bool isExtra = false;    ///< also apply level and bus
  bool isVRmode = false, isParkingmode = false, isClassicMode = false, isSound = false, isMusic = false,
       isTutorial = false, isEvent = false;
  int32_t Levelno = 0;  ///< PLevel in parking mode, else CLevel (with isExtra)
  int32_t Busno = 0;    ///< bus.number and the saved "SelectedBus" (with isExtra)

  void SetInspecterValues() const;
  static void describe(TypeBuilder<TestingObjs>& d);
};

}  // namespace cb
