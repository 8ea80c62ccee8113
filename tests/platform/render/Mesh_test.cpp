// Primitive meshes: well-formed triangle lists of the documented sizes.
#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

namespace cb {
namespace {

// Checks the built-in meshes by name against a table of expected bounds. The parameterised test
// builds each mesh, checks that its per-vertex arrays match in length and its indices stay in
// range, then compares bounds and normal directions. Each case's name also becomes the test's
// name, so it must be unique and made of letters, digits or underscores.
struct PrimitiveCase {
  const char* name;
  Vec3 min, max;
};

class Primitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive, IsAClosedListOfTrianglesOfItsSize) {
  const PrimitiveCase& c = GetParam();
  MeshRef m = Mesh::primitive(c.name);
  ASSERT_TRUE(m);
  EXPECT_GT(m->vertexCount(), 0);
  EXPECT_EQ(m->normals.size(), m->vertices.size());
  EXPECT_EQ(m->uv.size(), m->vertices.size());
  // Three indices make one triangle, so a remainder would mean a cut-off last face.
  ASSERT_EQ(m->triangles.size() % 3, 0u);
  for (uint32_t i : m->triangles) ASSERT_LT(i, static_cast<uint32_t>(m->vertexCount()));
  for (const Vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(m->boundsMin[a], c.min[a], 1e-4f) << c.name << " axis " << a;
    EXPECT_NEAR(m->boundsMax[a], c.max[a], 1e-4f) << c.name << " axis " << a;
  }
  // Normals point away from the centre (lighting depends on it).
  for (size_t i = 0; i < m->vertices.size(); ++i)
    if (glm::length(m->vertices[i]) > 1e-3f) {
      // Zero has to pass: the quad lies in z = 0 and the plane in y = 0, so a normal square to the
      // surface gives a dot product of 0 with its vertices. The small negative margin absorbs
      // rounding.
      EXPECT_GE(glm::dot(m->normals[i], m->vertices[i]), -1e-4f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(All, Primitive,
                         ::testing::Values(PrimitiveCase{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
                                           PrimitiveCase{"plane", {-5, 0, -5}, {5, 0, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveNames, UnknownNameHasNoMesh) { EXPECT_FALSE(Mesh::primitive("teapot")); }

}  // namespace
}  // namespace cb
