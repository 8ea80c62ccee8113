#pragma once
// The level controller's parking part, on the same object as the
// GameController: the controller's set-up hands over to ParkingModeOn when
// the session is in parking mode. Parking runs no analytics start, no minimap
// target, no passengers and no traffic.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameController;
class GameObject;
class Text;

class ParkingController : public Component {
 public:
  /// Seconds of the two set-up waits (camera, then layout); fixture scenes shorten them.
  float cameraDelay = 2.f, layoutDelay = 2.f;
  /// The HUD's strip under the top edge: it names the course being driven.
  Ref<Text> courseTxt;
  /// What the strip says for each course, by level index (none: left as it is).
  std::vector<std::string> courseNames;

  /// Parking set-up: clamps PLevel to 0..4, shows the level and starts SetParkingMode.
  void ParkingModeOn();
  Routine SetParkingMode();
  /// The respawn button: the selected bus's PlayerParkingMode respawns.
  void RespawnFunc();
  /// The cut-scene's skip button: the selected bus's GameCompleteBtn.
  void SkipCutScene();

  static void describe(TypeBuilder<ParkingController>& d);

  /// The highest parking level index.
  static constexpr int kLastLevel = 4;

 private:
  GameController* controller();
  GameObject* selectedBus();
};

}  // namespace cb
