#pragma once
// The level-selection panel: one button per career and parking level with a
// locked, unlocked and selected look, built from the saved keys when the
// panel first becomes active; a tap selects an unlocked level, play loads
// the level scene after a short ad break.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

class UiController;

/// One level button's looks.
struct Level {
  Ref<GameObject> LevelNo_;  ///< number label (no behaviour)
  Ref<GameObject> LevelLocked_, LevelUnlocked_, LevelSelected_;

  void UnlockedLevel();
  void SelectedLevel();
  void UnSelectedLevel();
  static void describe(TypeBuilder<Level>& d);
};

class LevelSelection : public Component {
 public:
  std::vector<Level> Levels_;         ///< career levels; index = level number
  std::vector<Level> ParkingLevels_;  ///< parking levels; index = level number
  Ref<UiController> uiControl;
  Ref<GameObject> VRcontrol;          ///< no behaviour
  Ref<GameObject> loading_;           ///< shown while the level scene loads
  /// The two scroll lists; the panel shows the one of the chosen mode.
  Ref<GameObject> careerList_, parkingList_;
  /// Parking levels shown as unlocked or selected: 0..kParkingShown-1.
  static constexpr int kParkingShown = 5;

  /// Builds the looks from the saved keys each time the panel opens (the
  /// mode may have changed since the last visit) and shows the mode's list.
  void OnEnable() override;
  void SelectLevel(int level);
  void LoadLevel();
  /// Whether the break before a level asks for an interstitial: when either
  /// selected index is above 1, whatever the mode.
  static bool wantsInterstitial(int careerLevel, int parkingLevel) { return careerLevel > 1 || parkingLevel > 1; }

  static void describe(TypeBuilder<LevelSelection>& d);

 private:
  void build();
  Level* career(int i);
  Level* parking(int i);
  Routine LoadScene();
};

}  // namespace cb
