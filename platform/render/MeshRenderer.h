#pragma once
// Draws a mesh at its object's transform with a list of materials. Models are
// made of several objects, each with one MeshRenderer; primitive meshes are
// unit sized and take their size from the transform's scale.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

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

  /// The mesh drawn: the named primitive, or null for a name that is none
  /// (logged once; nothing is drawn).
  MeshRef sharedMesh() const;
  /// World-space box around the mesh at the object's transform.
  void bounds(Vec3& min, Vec3& max) const;

  // Statistics the render pass fills in every frame.
  int vertexCount = 0;
  int indexCount = 0;
  bool visibleThisFrame = false;

  static void describe(TypeBuilder<MeshRenderer>& d);

 private:
  bool ownsFirst_ = false;
  mutable std::string resolvedName_;
  mutable MeshRef resolved_;
};

}  // namespace cb
