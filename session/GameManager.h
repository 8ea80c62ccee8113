#pragma once
// The session state: the player's choices carried from the menu into a level
// scene, and the flags a level uses while it runs. One instance for the whole
// run of the game; never saved (the menu rebuilds it from the saved settings).
#include <cstdint>

namespace cb {

/// The selected bus and its parts, each an item index.
class BusProperties {
 public:
  int32_t color = 0;     ///< body colour ("SelectedColor")
  int32_t tyre = 0;      ///< tyre set ("SelectedTyre")
  int32_t steering = 0;  ///< steering-wheel model ("SelectedSteering")
  int32_t sticker = 0;   ///< sticker ("SelectedSticker")
  int32_t horn = 0;      ///< horn sound ("SelectedHorn")
  int32_t number = 0;    ///< bus model 0..2 ("SelectedBus")
};

class GameManager {
 public:
  /// The single session state, made on first use and kept until the game quits.
  static GameManager& Instance();

  float gyroSensitivity_ = 0.f;  ///< tilt-steering sensitivity ("Sensitivity", default 1.0)
  int32_t CLevel = 0;            ///< selected career level, 0-based
  int32_t PLevel = 0;            ///< selected parking level, 0-based (never above 4 at start)
  int32_t Controls = 0;          ///< 0 wheel, 1 touch buttons, 2 tilt, 3 game pad (viewer mode)
  bool isMusic = false;          ///< background music on
  bool isSound = false;          ///< sound effects on
  bool isTime = false;           ///< the level timer may count (with the level's own flag)
  bool isTutorial = false;
  bool isEvent = false;
  bool isVRmode = false;         ///< head-mounted viewer mode
  bool canPause = false;         ///< viewer mode's Escape pause allowed
  bool isGamePad = false;        ///< game-pad driving chosen in the menu (nothing reads it)
  bool isParkingMode = false;    ///< parking mode chosen (mode card 1)
  bool isClassicMode = false;    ///< career mode chosen (mode card 0)
  BusProperties bus;             ///< made with the session state, never replaced

  /// Puts every field back as on first use (tests only; the game never resets it).
  void resetForTests();

 private:
  GameManager() = default;
};

}  // namespace cb
