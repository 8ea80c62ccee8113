#pragma once
// Draws a mesh at its object's transform with a list of materials. Models are
// made of several objects, each with one MeshRenderer; primitive meshes are
// unit sized and take their size from the transform's scale.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace cb {

class MeshRenderer : public Component {
 public:
  /// "box", "cylinder", "sphere", "capsule", "quad", "plane", or a model
  /// path under assets/models/.
  std::string mesh = "box";
  std::vector<MaterialRef> materials;  ///< first one for the whole mesh
  bool castShadows = true;

  /// This renderer's own copy of its first material (made on first call),
  /// so changing it does not change other objects sharing the material.
  Material& material();
  /// The first material as shared with others (created white when none).
  Material& sharedMaterial();

  // Statistics the renderer fills in.
  int vertexCount = 0;
  int indexCount = 0;
  bool visibleThisFrame = false;

  static void describe(TypeBuilder<MeshRenderer>& d);

 private:
  bool ownsFirst_ = false;
};

}  // namespace cb
