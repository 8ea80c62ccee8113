/*
 * Finds described types, fields and methods by name, and uses them to call operations and to turn
 * JSON into object fields and back. A call goes from the component's type to its method entry,
 * then through an argument check to the stored function. Reading walks the JSON keys and hands
 * each value to the matching field's reader. The readers here report bad input through ctx.fail
 * and rely on it not returning.
 */
#include <spdlog/spdlog.h>

#include <cmath>

#include "platform/core/Describe.h"

namespace cb {

const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(const std::string& n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : byName_) out.push_back(n);
  return out;
}

bool callMethod(Component& c, const std::string& method, const Value& arg) {
  const TypeInfo* t = c.type();
  const MethodInfo* m = t ? t->method(method) : nullptr;
  if (!m) {
    spdlog::error("'{}' has no operation '{}' on {}", c.objectName(), method,
                  t ? t->name : "an unregistered component");
    return false;
  }
  // A method that takes no argument skips this check, so a caller may pass it any value.
  if (m->arg != ValueKind::None && !arg.convertibleTo(m->arg)) {
    spdlog::error("operation {}.{} takes {} but was given {}", t->name, method, kindName(m->arg),
                  arg.describe());
    return false;
  }
  // The stored function takes a void pointer, so the type's own cast must supply it: with several
  // base classes the T address can differ from the Component address.
  m->call(t->cast(&c), arg);
  return true;
}

std::string jsonKind(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "a list";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

float finiteFloat(const json& in, LoadContext& ctx) {
  const double d = in.get<double>();
  const auto f = static_cast<float>(d);
  // The narrowed value is checked too: 1e39 is finite as a double but beyond the largest float,
  // about 3.4e38.
  if (!std::isfinite(d) || !std::isfinite(f)) ctx.fail(fmt::format("{} is not a finite float", d));
  return f;
}

void readFloats(const json& in, float* out, size_t n, LoadContext& ctx) {
  if (!in.is_array() || in.size() != n)
    ctx.fail("expected a list of " + std::to_string(n) + " numbers, found " + jsonKind(in));
  for (size_t i = 0; i < n; ++i) {
    if (!in[i].is_number()) ctx.fail("expected a list of numbers");
    out[i] = finiteFloat(in[i], ctx);
  }
}

void Codec<Color>::read(const json& in, Color& c, LoadContext& ctx) {
  if (in.is_string()) {
    const std::string s = in.get<std::string>();
    unsigned v = 0;
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
    // Six digits carry no alpha, so they move up one byte and get 0xff: "#ff8000" becomes
    // 0xff8000ff, giving r 1, g about 0.502, b 0 and a 1.
    if (s.size() == 7) v = (v << 8) | 0xff;
    c = {((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f,
         (v & 0xff) / 255.f};
    return;
  }
  if (!in.is_array() || (in.size() != 3 && in.size() != 4))
    ctx.fail("expected a colour [r, g, b] or [r, g, b, a], found " + jsonKind(in));
  // Alpha starts at 1, so a list of three gives an opaque colour.
  float f[4] = {1, 1, 1, 1};
  readFloats(in, f, in.size(), ctx);
  c = {f[0], f[1], f[2], f[3]};
}

// Only keys present in the JSON are visited; a field without one keeps the value it already has.
void readFields(const TypeInfo& info, void* obj, const json& in, LoadContext& ctx) {
  const std::string base = ctx.field;
  for (auto it = in.begin(); it != in.end(); ++it) {
    const FieldInfo* f = info.field(it.key());
    // Builds a dotted path for nested records: key "x" under "offset" becomes "offset.x". The base
    // is put back after the loop so the caller's path is unchanged.
    ctx.field = base.empty() ? it.key() : base + "." + it.key();
    if (!f) ctx.fail("unknown field");
    f->read(obj, it.value(), ctx);
  }
  ctx.field = base;
}

json writeFields(const TypeInfo& info, const void* obj) {
  json out = json::object();
  for (auto& f : info.fields) out[f.name] = f.write(obj);
  return out;
}

}  // namespace cb
