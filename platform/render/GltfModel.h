#pragma once
// Meshes from glTF 2.0 files under assets/models/ (written by
// tools/modelgen). A model file holds named meshes; a mesh renderer names
// one as "<file>.gltf#<mesh>" ("<file>.gltf" alone: its first mesh).
// The files are right-handed like every glTF file; the game is left-handed,
// so x is mirrored on loading. Vertex colour alpha is the paint mask (1: the
// material colour tints the surface, 0: the surface keeps its own colour).
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace cb {

/// True when the name is a model reference ("….gltf" or "….gltf#mesh").
bool isModelName(const std::string& name);

/// The named mesh of a model, loaded once and kept for the run; null (and a
/// logged error naming the file) when the file or mesh is missing or bad.
MeshRef loadModelMesh(const std::string& name);

/// Names of the meshes in a model file, in file order; empty when it cannot
/// load. `error` receives the reason.
std::vector<std::string> modelMeshNames(const std::string& file, std::string* error = nullptr);

}  // namespace cb
