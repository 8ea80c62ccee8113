/*
 * Runs what is attached to a UI event and converts its bindings from and to scene JSON. Reading
 * checks each binding's component type and operation against the type registry at once, but leaves
 * targets and object arguments to callbacks that LoadContext runs after the whole file is built.
 * Invoke resolves the component by type name on each call and goes through bindings in list order,
 * then plain listeners, then listeners that take the value.
 */
#include "platform/core/Event.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"

namespace cb {

void Event::Invoke(const Value& value) const {
  // Copies: a handler may load a scene or rebind this event.
  const auto bs = bindings;
  for (const auto& b : bs) {
    GameObject* g = b.target.get();
    if (!g) continue;
    // Looked up on each call, so a component removed since the load is logged and skipped while
    // the remaining bindings still run.
    Component* c = g->GetComponentByType(b.component);
    if (!c) {
      spdlog::error("event target '{}' has no {} for {}", g->path(), b.component, b.method);
      continue;
    }
    callMethod(*c, b.method, b.dynamic ? value : b.arg);
  }
  const auto ls = listeners_;
  for (auto& l : ls) l();
  const auto vls = valueListeners_;
  for (auto& l : vls) l(value);
}

void Codec<Event>::read(const json& in, Event& ev, LoadContext& ctx) {
  ev.bindings.clear();
  if (in.is_null()) return;
  if (!in.is_array()) ctx.fail("expected a list of bindings, found " + jsonKind(in));
  // Sized once, before the loop: the deferred callbacks keep references to these elements, so the
  // vector must not be resized or cleared until the context has resolved them.
  ev.bindings.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const json& b = in[i];
    EventBinding& out = ev.bindings[i];
    if (!b.is_object() || !b.contains("target") || !b.contains("component") ||
        !b.contains("method"))
      ctx.fail("a binding needs \"target\", \"component\" and \"method\"");
    Codec<std::string>::read(b["component"], out.component, ctx);
    Codec<std::string>::read(b["method"], out.method, ctx);
    const TypeInfo* t = TypeRegistry::instance().find(out.component);
    if (!t) ctx.fail(fmt::format("binding names unknown component type '{}'", out.component));
    const MethodInfo* m = t->method(out.method);
    if (!m) ctx.fail(fmt::format("{} has no operation '{}'", out.component, out.method));
    if (b.contains("dynamic")) Codec<bool>::read(b["dynamic"], out.dynamic, ctx);
    if (b.contains("arg")) {
      const json& a = b["arg"];
      if (a.is_boolean()) out.arg = a.get<bool>();
      else if (a.is_number_integer()) {
        // Integers are tested before is_number, which accepts them too: 3 is kept as an int, while
        // 3.5 goes on to the float branch.
        int v = 0;
        Codec<int>::read(a, v, ctx);
        out.arg = v;
      } else if (a.is_number()) out.arg = finiteFloat(a, ctx);
      else if (a.is_string()) out.arg = a.get<std::string>();
      else if (a.is_object() && a.contains("object") && a["object"].is_string())
        ctx.deferObject(a["object"].get<std::string>(), [&out](GameObject* g) { out.arg = Value(g); });
      else ctx.fail("a binding's \"arg\" must be a number, string, boolean or {\"object\": path}");
    }
    if (!out.dynamic && !b.contains("arg") && m->arg != ValueKind::None)
      ctx.fail(fmt::format("{}.{} needs an argument of type {}", out.component, out.method,
                           kindName(m->arg)));
    // An object argument is still unset at this point, so only literal arguments are compared with
    // the operation's type.
    if (!out.dynamic && b.contains("arg") && !b["arg"].is_object() && !out.arg.convertibleTo(m->arg) &&
        m->arg != ValueKind::None)
      ctx.fail(fmt::format("{}.{} takes {}, not {}", out.component, out.method, kindName(m->arg),
                           out.arg.describe()));
    const std::string target = b["target"].is_string() ? b["target"].get<std::string>() : "";
    if (target.empty()) ctx.fail("a binding's \"target\" must be an object path");
    // Captured now because the context will describe another place in the file by the time the
    // callback runs.
    const std::string where = ctx.where();
    const std::string comp = out.component;
    ctx.deferObject(target, [&out, where, comp, target](GameObject* g) {
      if (!g->GetComponentByType(comp))
        throw LoadError(fmt::format("{}: binding target '{}' has no {}", where, target, comp));
      out.target = g;
    });
  }
}

json Codec<Event>::write(const Event& ev) {
  json a = json::array();
  for (auto& b : ev.bindings) {
    json o{{"target", b.target ? b.target->path() : ""}, {"component", b.component},
           {"method", b.method}};
    switch (b.arg.kind()) {
      case ValueKind::Int: o["arg"] = b.arg.asInt(); break;
      case ValueKind::Float: o["arg"] = b.arg.asFloat(); break;
      case ValueKind::Bool: o["arg"] = b.arg.asBool(); break;
      case ValueKind::String: o["arg"] = b.arg.asString(); break;
      default: break;
    }
    if (b.dynamic) o["dynamic"] = true;
    a.push_back(o);
  }
  return a;
}

}  // namespace cb
