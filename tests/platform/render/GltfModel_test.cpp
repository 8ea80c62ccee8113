// The glTF loader on the shipped models and on small hand-written files:
// every mesh of every model loads whole, the handedness change keeps faces
// facing outwards, and bad names or files fail with a logged reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/render/GltfModel.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

namespace fs = std::filesystem;

// Every model file tools/modelgen writes.
const std::vector<std::string> kModels = {"bus0.gltf", "bus1.gltf", "bus2.gltf", "bus_wheel.gltf",
                                          "car_hatchback.gltf", "car_saloon.gltf", "car_van.gltf", "car_taxi.gltf",
                                          "driver.gltf", "person.gltf", "props.gltf"};

class ShippedModel : public EngineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedModel, EveryMeshLoadsWhole) {
  std::string err;
  const auto names = modelMeshNames(GetParam(), &err);
  ASSERT_TRUE(err.empty()) << err;
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    MeshRef m = loadModelMesh(GetParam() + "#" + n);
    ASSERT_NE(m, nullptr) << n;
    const size_t v = m->vertices.size();
    EXPECT_GT(v, 2u) << n;
    EXPECT_EQ(m->normals.size(), v) << n;
    EXPECT_EQ(m->colors.size(), v) << n;
    EXPECT_EQ(m->uv.size(), v) << n;
    ASSERT_EQ(m->triangles.size() % 3, 0u) << n;
    for (uint32_t i : m->triangles) ASSERT_LT(i, v) << n;
    for (const Vec3& nn : m->normals) ASSERT_NEAR(glm::length(nn), 1.f, 1e-3f) << n;
    for (const Vec4& c : m->colors) ASSERT_TRUE(c.w == 0.f || c.w == 1.f) << n << ": paint mask is 0 or 1";
    const Vec3 size = m->boundsMax - m->boundsMin;
    EXPECT_GT(size.x + size.y + size.z, 0.01f) << n;
    EXPECT_LT(std::max({size.x, size.y, size.z}), 15.f) << n << ": no stray vertex far away";
  }
  // The file alone names its first mesh.
  EXPECT_EQ(loadModelMesh(GetParam()), loadModelMesh(GetParam() + "#" + names.front()));
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedModel, ::testing::ValuesIn(kModels),
                         [](const auto& info) {
                           std::string s = info.param.substr(0, info.param.size() - 5);
                           for (char& c : s)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

TEST_F(ShippedModel, TheListAboveIsEveryShippedModel) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(engine->assetsDir() / "models"))
    if (e.path().extension() == ".gltf") found.push_back(e.path().filename().string());
  std::sort(found.begin(), found.end());
  std::vector<std::string> listed = kModels;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(found, listed);
}

// A scratch assets folder with hand-written model files.
class ModelFiles : public EngineTest {
 protected:
  ModelFiles() {
    dir_ = fs::temp_directory_path() / ("citybus_gltf_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "models");
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{dir_});
  }
  ~ModelFiles() override {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "models" / name) << text; }
  fs::path dir_;
};

// One triangle in the xz plane, counter-clockwise seen from +y (glTF's
// front face), its normal up. Positions (1,0,0), (0,0,-1), (0,0,0).
const char* kTriangle = R"({
  "asset": {"version": "2.0"},
  "meshes": [{"name": "tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, -1], "max": [1, 0, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
  "buffers": [{"byteLength": 78, "uri": "data:application/octet-stream;base64,AACAPwAAAAAAAAAAAAAAAAAAAAAAAIC/AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAABAAIA"}]
})";

TEST_F(ModelFiles, MirrorsIntoTheGamesHandednessAndKeepsFacesOutward) {
  write("tri.gltf", kTriangle);
  MeshRef m = loadModelMesh("tri.gltf#tri");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices.size(), 3u);
  EXPECT_EQ(m->vertices[0], Vec3(-1, 0, 0));  // x mirrored
  EXPECT_EQ(m->vertices[1], Vec3(0, 0, -1));
  EXPECT_EQ(m->normals[0], Vec3(0, 1, 0));
  EXPECT_EQ(m->colors[0], Vec4(1, 1, 1, 1));  // no colours: white, fully painted
  // In the file the corners turn about the normal (cross of the edges points
  // up). Mirroring alone would turn that round; the winding is swapped back
  // so the loaded face still turns about its normal.
  const Vec3 a = m->vertices[m->triangles[0]], b = m->vertices[m->triangles[1]], c = m->vertices[m->triangles[2]];
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m->normals[0]), 0.f);
  EXPECT_EQ(m->boundsMin, Vec3(-1, 0, -1));
  EXPECT_EQ(m->boundsMax, Vec3(0, 0, 0));
}

struct BadCase {
  const char* label;
  const char* file;     // written under models/ when text is set
  const char* text;
  const char* name;     // what a renderer asks for
  const char* logged;   // part of the error line
};

class BadModel : public ModelFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadModel, LoadsNothingAndSaysWhy) {
  const BadCase& c = GetParam();
  if (c.text) write(c.file, c.text);
  LogCapture log;
  EXPECT_EQ(loadModelMesh(c.name), nullptr);
  EXPECT_TRUE(log.contains(c.logged)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadModel,
    ::testing::Values(
        BadCase{"missing file", "", nullptr, "nothing.gltf#a", "nothing.gltf"},
        BadCase{"unknown mesh", "tri.gltf", kTriangle, "tri.gltf#wheel", "no mesh named 'wheel'"},
        BadCase{"not json", "junk.gltf", "{ this is not", "junk.gltf", "junk.gltf"},
        BadCase{"outside the folder", "", nullptr, "../scenes/x.gltf", "inside assets/models"},
        BadCase{"index past the end", "far.gltf",
                R"({"asset": {"version": "2.0"},
                    "meshes": [{"name": "m", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
                    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                                   "min": [0, 0, -1], "max": [1, 0, 0]},
                                  {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
                    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                                    {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
                    "buffers": [{"byteLength": 42, "uri": "data:application/octet-stream;base64,AACAPwAAAAAAAAAAAAAAAAAAAAAAAIC/AAAAAAAAAAAAAAAAAAAJAAIA"}]})",
                "far.gltf#m", "past the vertices"}),
    [](const auto& info) {
      std::string s = info.param.label;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

}  // namespace
}  // namespace cb::test
