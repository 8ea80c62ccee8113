#pragma once
// The autopilot's driver: given the player's bus and the scene around it,
// the controls for this frame. It plans a route to the open stop (keeping to
// the lanes through one turn, or over the roads' navigation mesh), stops for
// signals and for the traffic ahead, and backs up when it is caught on
// something. The player (Autopilot) decides when it drives and applies the
// controls it returns.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/AutopilotDriving.h"
#include "app/lib/AutopilotRoads.h"
#include "app/lib/AutopilotZones.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace cb {

class CarController;
class GameObject;
class TrafficLight;

class AutopilotDriver {
 public:
  /// `redLightsToRun`: red lights to drive through on purpose (the penalty
  /// path); 0 obeys every signal.
  AutopilotDriver(int redLightsToRun, const autopilot::DriverTuning& tuning);

  /// What one frame of driving decided.
  struct Step {
    autopilot::Controls controls;
    /// Set when the bus stayed caught after every recovery: why the attempt ends.
    std::optional<std::string> stuck;
  };
  /// Drives `car` one frame.
  Step drive(CarController& car);

  /// A new attempt: the level's scene was loaded. Forgets route, signals,
  /// traffic and recoveries (not the red lights already run).
  void reset();
  /// The bus was held (a stop, a panel): the next stop needs a new route, and
  /// standing still is not being stuck.
  void held();
  /// The attempt failed and the level is played again: the next plans take
  /// other roads than the failed attempt's where they can.
  void retry();
  /// The level was completed: the next one is planned afresh.
  void nextLevel();
  /// Driving starts (or resumes) now: standing still so far is not being stuck.
  void startProgress();

  /// Red lights actually crossed on purpose so far.
  int redLightsRun() const { return redRun_; }

 private:
  void plan(const Vec2& bus, const Vec2& fwd, GameObject& stop);
  /// Where to stop for the signals ahead; `trafficAt` is where the traffic
  /// ahead lets the bus stand.
  std::optional<float> signalStop(float along, float speed, std::optional<float> trafficAt);
  std::optional<float> trafficStop(float along, Vec2 bus, Vec2 fwd);
  GameObject* openStop();

  int redLightsToRun_;
  autopilot::DriverTuning tuning_;

  autopilot::RoadGrid roads_;  ///< the scene's roads, read at the first plan
  bool roadsRead_ = false;
  std::set<std::pair<int, int>> legs_;   ///< junction to junction legs this attempt planned
  std::set<std::pair<int, int>> avoid_;  ///< legs of the failed attempt before
  autopilot::Route route_;
  ObjectId routeFor_{};      ///< the stop the route leads to
  double plannedAt_ = -10.0;   ///< scaled clock of the last plan
  float stopAlong_ = 0.f;      ///< where on the route the bus is to stand
  bool laneRoute_ = false;     ///< the route keeps to the lanes (no periodic replanning)
  double lastTrace_ = -10.0;   ///< scaled clock of the last debug trace line
  double progressAt_ = 0.0;    ///< scaled clock of the last real progress
  Vec2 progressPos_{0, 0};
  double reverseUntil_ = -1.0; ///< scaled clock until which the driver backs up
  int recoveries_ = 0;
  Ref<GameObject> stop_;       ///< the open stop last seen
  double stopLookedAt_ = -10.0; ///< scaled clock of the last search for it
  std::vector<Ref<TrafficLight>> lights_;  ///< the scene's signal heads
  double lightsAt_ = -10.0;    ///< scaled clock of the last search for them
  autopilot::ZoneBoxes zones_;  ///< the signal zones' ground boxes, kept while they stand still
  std::vector<std::pair<uint64_t, Vec2>> carSeen_;  ///< traffic positions last frame, by object key
  std::vector<std::pair<uint64_t, Vec2>> carNow_;   ///< this frame's, being gathered
  std::vector<GameObject*> tagged_;                  ///< the objects tagged as traffic, being looked at
  std::map<uint64_t, double> amberGo_;  ///< lights the driver decided to cross on amber, until
  int redRun_ = 0;
  ObjectId redTarget_{};     ///< the light being waited for to turn red, then crossed
  bool redCrossing_ = false;
};

}  // namespace cb
