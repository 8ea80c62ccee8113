#pragma once
// The debrief map: the result panels' MAP button opens a top-down map of the
// level just driven over the screen: the city's streets faintly, over them
// the bus's path from the start, the level's stops, and a numbered red mark where each penalty was charged (a
// red light crossed, a traffic car hit, a cone touched), listed beside the map
// with its kind and time since the level loaded. It only looks: it samples the
// bus's position and reads the penalty log, so a run is the same with it (and
// a replay of the run shows the same map).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class RouteDebrief : public Component {
 public:
  void Start() override;
  void Update() override;
  void OnGUI() override;

  void Open();
  void Close();
  bool isOpen() const { return open_; }

  struct Mark {
    Vec3 at{0, 0, 0};
    int kind = 0;      ///< penalty_log::Kind
    float seconds = 0;  ///< since the level loaded
  };
  /// What the map shows: the path, the stops and the penalties of this level.
  const std::vector<Vec3>& path() const { return path_; }
  std::vector<Vec3> stops() const;
  std::vector<Mark> penalties() const;

  /// A street of the city as the map draws it: a rectangle on the ground.
  struct Street {
    Vec2 centre{0, 0};  ///< x, z in metres
    Vec2 half{0, 0};    ///< half its extent along its own x and z, metres
    float yaw = 0;      ///< degrees about the vertical
  };
  /// The road pieces under "Roads" (and the bonus route's road) in the scene.
  static std::vector<Street> streets();
  /// The streets' colour on the map: faint against its ground.
  static constexpr Color kStreetColor{0.22f, 0.26f, 0.32f, 1.f};

  static void describe(TypeBuilder<RouteDebrief>& d);

 private:
  bool open_ = false;
  double start_ = 0, nextSample_ = 0;
  std::vector<Vec3> path_;
  std::vector<Street> streets_;  ///< read when the map opens
  std::vector<Ref<GameObject>> hidden_;  ///< the result panel put away while the map shows
};

}  // namespace cb
