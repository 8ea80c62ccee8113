#include "platform/nav/Register.h"

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMesh.h"

namespace cb {
namespace {

// Builds the navigation meshes of a scene as part of its load, so the
// level's first frames do not stall on the first path query.
class NavBuildOnLoad : public System {
 public:
  void sceneLoaded() override { NavMeshSurface::buildPending(); }
};

}  // namespace

void registerNavTypes(TypeRegistry& r) {
  r.add<NavMeshSurface>("NavMeshSurface");
  Engine::addStandardSystem("nav", [](Engine&) { return std::make_unique<NavBuildOnLoad>(); });
}
}  // namespace cb
