#pragma once
// Scene-file form of a material reference: a shared material's name
// ("road_asphalt") or an inline material ({"color": "#ff0000"}).
#include "platform/core/Describe.h"
#include "platform/render/Material.h"

namespace cb {

template <>
struct Codec<MaterialRef> {
  static void read(const json& in, MaterialRef& out, LoadContext& ctx) {
    if (in.is_null()) {  // no material, as an unset field is written
      out = MaterialRef();
      return;
    }
    if (in.is_string()) {
      out = Material::load(in.get<std::string>());
      return;
    }
    if (!in.is_object()) ctx.fail("expected a material name or an inline material, found " + jsonKind(in));
    out = std::make_shared<Material>();
    readFields(recordInfo<Material>(), out.get(), in, ctx);
  }
  static json write(const MaterialRef& m) {
    if (!m) return nullptr;
    if (!m->name.empty()) return m->name;
    return writeFields(recordInfo<Material>(), m.get());
  }
  static std::string name() { return "material"; }
};

}  // namespace cb
