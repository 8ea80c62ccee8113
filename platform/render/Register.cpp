/*
 * Ties each render component type to the name it is registered under, and gives the engine a
 * factory under "render" that makes a new RenderSystem whenever it is called.
 */
#include "platform/render/Register.h"

#include "platform/core/Describe.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MaterialCodec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace cb {

void registerRenderTypes(TypeRegistry& r) {
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Camera>("Camera");
  r.add<Light>("Light");
  r.add<LineRenderer>("LineRenderer");
  r.add<LODGroup>("LODGroup");
  Engine::addStandardSystem("render", [](Engine&) { return std::make_unique<RenderSystem>(); });
}

}  // namespace cb
