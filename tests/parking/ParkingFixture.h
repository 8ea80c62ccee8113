#pragma once
// A small parking level built in code: the level controller with its parking
// part, five levels with their starts, one bus with a real physics body and
// the parking rules, three hurdles, a coin, a finish bay with its confetti,
// the cut-scene, the chances notice and the respawn panel.
#include <string>
#include <vector>

#include "parking/PlayerParkingMode.h"
#include "platform/core/GameObject.h"
#include "session/GameController.h"
#include "tests/support/EngineFixture.h"

namespace cb { class AudioSource; class Rigidbody; }
namespace cb::test {

class ParkingTest : public EngineTest {
 protected:
  ParkingTest();
  ~ParkingTest() override;

  /// Builds the level at parking level `pLevel` and runs until the bus is at its start.
  void build(int pLevel = 0, bool sound = true);
  /// Puts the bus onto `target` for a few physics steps, then back at `back`.
  void touch(GameObject* target);
  /// Puts the bus's centre into the finish bay for a few steps.
  void enterFinish();
  void leaveFinish();
  /// Name of the clip the bus's parking sound plays now, or "" when silent.
  std::string playing() const;
  double now() const;

  GameController* gc = nullptr;
  PlayerParkingMode* ppm = nullptr;
  GameObject *bus = nullptr, *finish = nullptr, *confetti = nullptr, *coin = nullptr,
             *cutScene = nullptr, *chances = nullptr, *respawnPanel = nullptr, *rccCamera = nullptr,
             *mirror = nullptr, *mirrorView = nullptr, *proximity = nullptr;
  /// The HUD parts the cut-scene hides: the pause button and the timer show,
  /// the third is already hidden when the bus parks.
  GameObject *pauseBtn = nullptr, *timerPanel = nullptr, *idleHud = nullptr;
  std::vector<GameObject*> hurdles, starts;
  Rigidbody* body = nullptr;
  AudioSource* sound = nullptr;
};

}  // namespace cb::test
