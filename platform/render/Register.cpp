#include "platform/render/Register.h"

#include "platform/core/Describe.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialCodec.h"
#include "platform/render/MeshRenderer.h"

namespace cb {

void registerRenderTypes(TypeRegistry& r) {
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Camera>("Camera");
  r.add<Light>("Light");
}

}  // namespace cb
