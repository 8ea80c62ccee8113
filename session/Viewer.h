#pragma once
// The mesh and level-of-detail viewer (the "ModelViewer" scene): every object
// tagged "ObjectOfInterest", sorted by the x of its position, shown one at a
// time turning in front of the main camera, with its name, number of levels
// of detail, visible meshes and triangles. "Next" / "Previous" (and the Right
// / Left keys) step through them, wrapping round; with `autoStepSeconds` set
// it also steps on by itself. Each object shown is logged once with its counts.
// Escape goes back to the menu.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;

class Viewer : public Component {
 public:
  std::vector<Ref<GameObject>> objects;  ///< tagged "ObjectOfInterest", smallest x first
  int32_t activeObjectIdx = 0;           ///< index of the shown object
  float cameraDistance = 15.f;           ///< viewing distance of an object without renderers
  Ref<GameObject> activeObject;          ///< the shown object
  Quat originalRotation{1, 0, 0, 0};     ///< its rotation before it started turning
  float turnAnglePerSecond = 90.f;       ///< degrees per second
  float size = 0.f;                      ///< viewing distance for the shown object
  int32_t totalVertexCount = 0, totalTriangles = 0;  ///< of the visible meshes (triangles: index count)
  int32_t lodCount = 0;                  ///< levels of detail of the shown object
  int32_t meshCount = 0;                 ///< visible meshes of the shown object
  Vec3 cameraOffset{0, 1, 0};            ///< added to the camera's target position
  float autoStepSeconds = 0.f;           ///< above 0: "Next" by itself after this many seconds

  void Start() override;
  void Update() override;
  void OnGUI() override;

  void SetActiveObject(GameObject* go);
  void UpdateMeshInfo();
  void Next();
  void Previous();

  static void describe(TypeBuilder<Viewer>& d);

 private:
  float shownFor_ = 0.f;   // seconds the current object has been shown
  bool reported_ = true;   // the shown object's counts are logged
};

}  // namespace cb
