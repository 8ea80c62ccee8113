#pragma once
// The autopilot: plays career levels as a player would, through the real
// inputs only. It presses the level's buttons with the pointer at their
// laid-out screen positions (the instruction's OK, the engine button, the
// drive gear, the result panel's NEXT or RESTART), and drives the bus with
// the "Horizontal" and "Vertical" axes and the hand-brake key, the way a game
// pad or the arrow keys do. What it reads of the game is what a player sees:
// which panels are up and their texts, the guidance to the open stop, the
// signal lamps, the traffic around the bus and the bus's own motion.
//
// This is the player: the phases of a level, the presses and the results.
// The driving itself is AutopilotDriver's.
//
// It is a System: at the end of every frame (after the input edges were
// cleared) it looks at the scene and sets the inputs the next frame reads.
// Each finished level prints one line; the last prints a summary.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/lib/AutopilotDriver.h"
#include "app/lib/AutopilotDriving.h"
#include "app/lib/AutopilotMenu.h"
#include "app/lib/AutopilotParking.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cb {

class CarController;

struct AutopilotConfig {
  int firstLevel = 0;  ///< career level index the run starts with
  int lastLevel = 2;   ///< last career level index to complete
  /// Red lights to drive through on purpose: at the next signal on its way
  /// the driver waits for red, then crosses (the penalty path). 0 obeys all.
  int redLightsToRun = 0;
  /// The levels are parking levels, played from the parking scene and
  /// through its NEXT button rather than the career through the menu.
  bool parking = false;
  /// The event route, chosen on the menu's EVENT ROUTE card: one run of its eight stops.
  bool event = false;
  /// The tutorial, chosen on the menu's TUTORIAL card: its five steps and the bay.
  bool tutorial = false;
  int attemptsPerLevel = 2;      ///< a failed level is restarted this often, less one
  double attemptLimit = 900.0;   ///< simulated seconds one attempt may take before giving up
  bool quitWhenDone = true;      ///< asks the front end to end the run when done
  autopilot::DriverTuning tuning;
};

struct LevelResult {
  /// What was played: empty for a career or parking level (by `level`),
  /// "event" for the event route, "tutorial" for the tutorial.
  std::string kind;
  int level = 0;            ///< career level index
  bool completed = false;
  double seconds = 0.0;     ///< simulated seconds from the level's scene load to its result panel
  int penalties = 0;        ///< deductions the level showed
  int rewardPaid = 0;       ///< coins the level added to the balance
  int coins = 0;            ///< the balance after the level
  std::string note;         ///< why an attempt did not complete
};

class Autopilot : public System {
 public:
  enum class Phase { WaitLevel, Instruction, Engine, Gear, Drive, Held, Result, Leaving, Done };

  Autopilot(AutopilotConfig cfg, std::ostream* out);
  ~Autopilot() override;

  int order() const override { return system_order::kInputAgents; }
  void endFrame() override;
  void sceneLoaded() override;

  bool done() const { return phase_ == Phase::Done; }
  /// Every requested level was completed.
  bool succeeded() const;
  const std::vector<LevelResult>& results() const { return results_; }
  Phase phase() const { return phase_; }
  const char* phaseName() const;
  /// The one-line report of a level, as printed.
  static std::string formatResult(const LevelResult& r);
  /// The closing line of a run.
  std::string summary() const;
  /// Red lights actually crossed on purpose so far.
  int redLightsRun() const { return driver_.redLightsRun(); }

 private:
  void observeLevel();
  /// The tutorial: follows each pointer as a first-time player would.
  void observeTutorial();
  /// Drives to the tutorial's bay and stops in it.
  autopilot::Controls driveToBay(CarController& car);
  void walkMenu();
  void finish(const std::string& why);
  void recordResult(bool completed, const std::string& note);
  /// Presses the level HUD's button at `inHud` (a path inside the HUD prefab).
  bool press(const char* inHud);       ///< a HUD button, by its path in the HUD prefab
  bool pressPath(const std::string& scenePath);  ///< any button, by its path in the scene
  bool pressAt(GameObject* button);
  /// Drags the scroll list at `scenePath` two cards to the left over a few
  /// frames, as a finger would; true once the finger is lifted.
  bool dragList(const std::string& scenePath);
  void releaseDriving();
  void setControls(const autopilot::Controls& c);

  AutopilotConfig cfg_;
  std::ostream* out_;
  Phase phase_ = Phase::WaitLevel;
  int level_ = 0;    ///< level being played
  int attempt_ = 1;
  std::vector<LevelResult> results_;

  // The current attempt.
  double sceneStart_ = 0.0;    ///< unscaled clock at the level scene's load
  double resultAt_ = -1.0;     ///< unscaled clock when the result panel was seen
  bool deductionShown_ = false;
  int penalties_ = 0;
  int coinsBefore_ = 0;
  bool gearPressed_ = false;
  bool menuLeft_ = false;      ///< the career scene was asked for from this menu
  bool menuPlanned_ = false;   ///< the walk through this menu visit is planned
  double menuAt_ = 0.0;        ///< unscaled clock at the menu's load
  autopilot::MenuWalk menu_;

  // Pointer presses: down one frame, up the next.
  bool pointerDown_ = false;
  Vec2 pointerAt_{0, 0};
  double lastPress_ = -10.0;   ///< unscaled clock of the last press
  int dragFrame_ = -1;         ///< frame of a running drag, -1 when none
  Vec2 dragFrom_{0, 0}, dragTo_{0, 0};

  // The tutorial.
  std::string tutorialPointer_;   ///< the tutorial pointer showing, empty when none
  double tutorialPointerAt_ = 0.0;  ///< unscaled clock when it came up
  autopilot::Route bayRoute_;  ///< from where the bus set off to the bay and on
  float bayAlong_ = 0.f;       ///< the bay's centre along bayRoute_

  AutopilotDriver driver_;
  ParkingDriver parkingDriver_;
};

}  // namespace cb
