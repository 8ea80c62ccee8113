#pragma once
// Shared set-up of the route tests: a small career level around the real bus
// prefab on a flat road.
#include <string>

#include "platform/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace cb { class BoxCollider; }
namespace cb::test {

class RouteTest : public EngineTest {
 protected:
  RouteTest();
  ~RouteTest() override;
  GameObject* obj(const std::string& path) const;
};

/// A box collider of `size` around `center` on `g`.
BoxCollider* addBox(GameObject* g, const Vec3& size, bool trigger, const Vec3& center = {0, 0, 0});

/// A straight road along +z with a pick-up stop at z = 40 and a drop-off stop
/// at z = 100 (level object "Level0"), the real bus 0 at the origin, and a
/// level controller with short start-up waits. `extraObjects` are added to
/// the top level (a leading comma is needed).
std::string careerLevelScene(const std::string& extraObjects = "", int reward = 100);

}  // namespace cb::test
