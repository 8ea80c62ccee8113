/*
 * Turns the meshes of a .gltf file into the game's own Mesh objects and keeps them for the rest of
 * the run. Both public loaders go through loadFile, which parses a file at its first request,
 * converts its meshes and stores the outcome, failure included; later requests for the same path
 * read that entry. Reasons for failure travel up as text, empty meaning success, and are logged or
 * handed over only in the public functions. Conversion copies the accessor data, so nothing refers
 * to the parsed model once loadFile returns.
 */
#include "platform/render/GltfModel.h"

#include <spdlog/spdlog.h>
#include <tiny_gltf.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/Engine.h"

namespace cb {
namespace {

// Either error is empty and meshes holds at least one entry, or error is set and meshes is empty;
// loadModelMesh relies on this when it takes the first mesh.
struct LoadedModel {
  std::string error;
  std::vector<std::pair<std::string, MeshRef>> meshes;
};

std::filesystem::path modelDir() {
  Engine* e = Engine::tryGet();
  // With no engine running, the folder is relative to the working directory.
  return (e ? e->assetsDir() : std::filesystem::path("assets")) / "models";
}

// Reads accessor `index` as `count` rows of N floats; false when the
// accessor is not float data of N components.
template <int N>
bool readFloats(const tinygltf::Model& m, int index, std::vector<float>& out, size_t& count) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
  const tinygltf::Accessor& a = m.accessors[index];
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(a.type) != N)
    return false;
  if (a.bufferView < 0) return false;
  const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
  const tinygltf::Buffer& b = m.buffers[v.buffer];
  // A stride of zero means tightly packed rows, so three floats step by 12 bytes.
  const size_t stride = v.byteStride ? v.byteStride : N * sizeof(float);
  const size_t start = v.byteOffset + a.byteOffset;
  // The last row needs only its own floats, not a whole stride: 4 rows of 3 floats at stride 32
  // need 3 * 32 + 12 = 108 bytes from start. A count of zero is tested first because count - 1
  // would wrap round.
  if (a.count > 0 && start + (a.count - 1) * stride + N * sizeof(float) > b.data.size()) return false;
  out.resize(a.count * N);
  for (size_t i = 0; i < a.count; ++i)
    std::memcpy(&out[i * N], b.data.data() + start + i * stride, N * sizeof(float));
  count = a.count;
  return true;
}

bool readIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
  const tinygltf::Accessor& a = m.accessors[index];
  if (a.bufferView < 0) return false;
  const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
  const tinygltf::Buffer& b = m.buffers[v.buffer];
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (size != 1 && size != 2 && size != 4) return false;
  const size_t stride = v.byteStride ? v.byteStride : static_cast<size_t>(size);
  const size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && start + (a.count - 1) * stride + size > b.data.size()) return false;
  out.resize(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = b.data.data() + start + i * stride;
    if (size == 1) out[i] = *p;
    else if (size == 2) out[i] = static_cast<uint32_t>(p[0] | (p[1] << 8));
    else std::memcpy(&out[i], p, 4);
  }
  return true;
}

// One glTF mesh (all its triangle primitives) as one of ours, mirrored in x.
std::string convert(const tinygltf::Model& model, const tinygltf::Mesh& gm, Mesh& out) {
  out.name = gm.name;
  for (const tinygltf::Primitive& prim : gm.primitives) {
    // tinygltf uses -1 for a mode that was not set, and glTF's default is triangles.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return "only triangle primitives are drawn";
    auto attr = [&](const char* n) {
      auto it = prim.attributes.find(n);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nor, col, uv;
    size_t n = 0, nn = 0, nc = 0, nt = 0;
    if (!readFloats<3>(model, attr("POSITION"), pos, n)) return "POSITION is missing or not float xyz";
    // Normals, colours and UVs are optional: one that is absent, of another type or of a different
    // count than the positions is replaced by a default below instead of failing the mesh.
    const bool hasNormals = readFloats<3>(model, attr("NORMAL"), nor, nn) && nn == n;
    const bool hasColors = readFloats<4>(model, attr("COLOR_0"), col, nc) && nc == n;
    const bool hasUv = readFloats<2>(model, attr("TEXCOORD_0"), uv, nt) && nt == n;
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      if (!readIndices(model, prim.indices, idx)) return "unreadable indices";
    } else {
      for (uint32_t i = 0; i < n; ++i) idx.push_back(i);
    }
    if (idx.size() % 3) return "index count is not a multiple of three";
    // Primitives are merged into one vertex list while their indices each start at 0; after a
    // first primitive of 24 vertices, index 0 of the second becomes 24.
    const auto base = static_cast<uint32_t>(out.vertices.size());
    for (size_t i = 0; i < n; ++i) {
      out.vertices.push_back({-pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]});
      out.normals.push_back(hasNormals ? Vec3{-nor[3 * i], nor[3 * i + 1], nor[3 * i + 2]} : vec::up);
      out.uv.push_back(hasUv ? Vec2{uv[2 * i], uv[2 * i + 1]} : Vec2{0, 0});
      out.colors.push_back(hasColors ? Vec4{col[4 * i], col[4 * i + 1], col[4 * i + 2], col[4 * i + 3]}
                                     : Vec4{1, 1, 1, 1});
    }
    // Mirroring turns the winding round: swap two corners back.
    for (size_t t = 0; t < idx.size(); t += 3) {
      // Indices are checked against this primitive's own count, before base is added; otherwise a
      // bad one could land on another primitive's vertices.
      for (size_t k = 0; k < 3; ++k)
        if (idx[t + k] >= n) return "an index points past the vertices";
      out.triangles.insert(out.triangles.end(), {base + idx[t], base + idx[t + 2], base + idx[t + 1]});
    }
  }
  if (out.vertices.empty()) return "the mesh has no vertices";
  out.recalculateBounds();
  return {};
}

const LoadedModel& loadFile(const std::string& file) {
  // Kept by full path: runs (and tests) may switch assets folders.
  static std::map<std::string, std::unique_ptr<LoadedModel>> cache;
  const std::filesystem::path path = modelDir() / file;
  // A new path gets a null slot, filled before any check, so a failed load is remembered too and
  // the file is not tried again in this run. Entries are never erased, which keeps the returned
  // reference valid.
  auto& slot = cache[path.string()];
  if (slot) return *slot;
  slot = std::make_unique<LoadedModel>();
  LoadedModel& lm = *slot;
  // Model names come from scene files: keep them inside the models folder.
  if (file.find("..") != std::string::npos || std::filesystem::path(file).is_absolute()) {
    lm.error = "a model name must stay inside assets/models";
    return lm;
  }
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  if (!loader.LoadASCIIFromFile(&model, &err, &warn, path.string())) {
    lm.error = err.empty() ? "cannot read the file" : err;
    return lm;
  }
  // Only the mesh list is read; nodes and their transforms play no part, so vertices stay in each
  // mesh's own space.
  for (const tinygltf::Mesh& gm : model.meshes) {
    auto mesh = std::make_shared<Mesh>();
    if (std::string e = convert(model, gm, *mesh); !e.empty()) {
      lm.error = "mesh '" + gm.name + "': " + e;
      // One bad mesh rejects the whole file, including meshes already converted.
      lm.meshes.clear();
      return lm;
    }
    lm.meshes.emplace_back(gm.name, std::move(mesh));
  }
  if (lm.meshes.empty()) lm.error = "the file has no meshes";
  return lm;
}

}  // namespace

bool isModelName(const std::string& name) {
  const auto hash = name.find('#');
  const std::string file = name.substr(0, hash);
  // At least one character must precede the extension, and case matters: "bus.gltf#door" passes,
  // ".gltf" and "bus.GLTF" do not.
  return file.size() > 5 && file.compare(file.size() - 5, 5, ".gltf") == 0;
}

MeshRef loadModelMesh(const std::string& name) {
  if (!isModelName(name)) return nullptr;
  const auto hash = name.find('#');
  const std::string file = name.substr(0, hash);
  // "bus.gltf#" leaves an empty part, just like a name without '#', and so means the first mesh.
  const std::string part = hash == std::string::npos ? std::string() : name.substr(hash + 1);
  const LoadedModel& lm = loadFile(file);
  if (!lm.error.empty()) {
    spdlog::error("model {}: {}", file, lm.error);
    return nullptr;
  }
  if (part.empty()) return lm.meshes.front().second;
  // When meshes share a name, the first in file order is returned.
  for (const auto& [n, m] : lm.meshes)
    if (n == part) return m;
  spdlog::error("model {}: no mesh named '{}'", file, part);
  return nullptr;
}

std::vector<std::string> modelMeshNames(const std::string& file, std::string* error) {
  const LoadedModel& lm = loadFile(file);
  // Written on success as well, where it clears any earlier text.
  if (error) *error = lm.error;
  std::vector<std::string> out;
  for (const auto& [n, m] : lm.meshes) out.push_back(n);
  return out;
}

}  // namespace cb
