#pragma once
// A top-down minimap: an overhead orthographic camera that follows a target
// object and draws into a corner of the screen, its drawing canvas (switched
// on and off by the game), and markers that only the minimap camera sees.
//
// Scene layout: an object with MiniMap and a Camera (orthographic, a small
// viewport rectangle, cullingMask including kMarkerLayer); a child with
// MiniMapCanvas. Markers live on kMarkerLayer, which the main cameras leave out;
// the ground beyond the streets lives on kOffMapLayer, which the minimap
// camera leaves out, so past the city the map shows its own dark background.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class GameObject;
class Camera;

class MiniMap : public Component {
 public:
  /// The layer of minimap markers (drawn only by minimap cameras).
  static constexpr int kMarkerLayer = 8;
  /// The layer of what only the main cameras draw (the open ground).
  static constexpr int kOffMapLayer = 9;

  Ref<GameObject> target;        ///< followed object (the player's bus)
  float height = 120.f;          ///< metres above the target
  bool rotateWithTarget = true;  ///< map turns so the target's heading points up
  float viewSize = 60.f;         ///< half the shown height, metres

  void LateUpdate() override;
  /// Whether the map is drawn this frame: its canvas is enabled and active.
  bool drawn() const;
  /// The followed camera on this object, if any.
  Camera* camera() const;

  static void describe(TypeBuilder<MiniMap>& d);

 private:
  void syncCamera(bool on);
};

/// The minimap's drawing canvas; while it is disabled the map is not drawn.
class MiniMapCanvas : public Component {
 public:
  static void describe(TypeBuilder<MiniMapCanvas>& d);
};

/// A stop or goal marker: a flat coloured disc above its object on the marker
/// layer, so only the minimap shows it.
class MiniMapMarker : public Component {
 public:
  Color color{1.f, 0.8f, 0.1f, 1.f};
  float size = 8.f;  ///< disc diameter, metres

  void Start() override;

  static void describe(TypeBuilder<MiniMapMarker>& d);
};

}  // namespace cb
