#pragma once
// Builders and codecs behind TypeRegistry. Include this in the .cpp files that
// write `describe` functions (it brings in nlohmann-json, a slow header).
//
// A field's type needs a Codec<T> with
//   static void read(const json& in, T& out, LoadContext& ctx);
//   static json write(const T& v);
//   static std::string name();
// Provided here: bool, int, float, double, std::string, enums (as int),
// Vec2/Vec3/Vec4, Color, Quat (Euler degrees), Ref<GameObject>, Ref<component>,
// std::vector<T>, and plain records with a static describe(TypeBuilder<T>&).
// Other layers add codecs for their own types (sounds, materials, events).
#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <typeinfo>

#include "platform/core/AssetPath.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace cb {

using json = nlohmann::json;

template <class T, class = void>
struct Codec;

template <class T>
concept Described = requires(TypeBuilder<T>& b) { T::describe(b); };

/// The fields of a plain record type, built once.
template <class T>
const TypeInfo& recordInfo();

// Argument kinds of operations callable by name ------------------------------
template <class A>
struct ArgTraits;
template <> struct ArgTraits<int> {
  static constexpr ValueKind kind = ValueKind::Int;
  static int get(const Value& v) { return v.asInt(); }
};
template <> struct ArgTraits<float> {
  static constexpr ValueKind kind = ValueKind::Float;
  static float get(const Value& v) { return v.asFloat(); }
};
template <> struct ArgTraits<bool> {
  static constexpr ValueKind kind = ValueKind::Bool;
  static bool get(const Value& v) { return v.asBool(); }
};
template <> struct ArgTraits<std::string> {
  static constexpr ValueKind kind = ValueKind::String;
  static std::string get(const Value& v) { return v.asString(); }
};
template <> struct ArgTraits<const std::string&> : ArgTraits<std::string> {};
template <> struct ArgTraits<GameObject*> {
  static constexpr ValueKind kind = ValueKind::Object;
  static GameObject* get(const Value& v) { return dynamic_cast<GameObject*>(v.asObject()); }
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A field read from scene files; `doc` gives its unit and meaning.
  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member, const char* doc = "") {
    static_assert(std::is_base_of_v<C, T>, "field must belong to the described type");
    FieldInfo f;
    f.name = name;
    f.doc = doc;
    f.typeName = Codec<M>::name();
    f.read = [member](void* obj, const json& in, LoadContext& ctx) {
      Codec<M>::read(in, static_cast<T*>(obj)->*member, ctx);
    };
    f.write = [member](const void* obj) {
      return Codec<M>::write(static_cast<const T*>(obj)->*member);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A field read and written through its getter and setter (which may
  /// tell others of the change).
  template <class C, class G, class S>
  TypeBuilder& property(const char* name, G (C::*get)() const, void (C::*set)(S), const char* doc = "") {
    static_assert(std::is_base_of_v<C, T>, "property must belong to the described type");
    using M = std::decay_t<G>;
    FieldInfo f;
    f.name = name;
    f.doc = doc;
    f.typeName = Codec<M>::name();
    f.read = [get, set](void* obj, const json& in, LoadContext& ctx) {
      T& o = *static_cast<T*>(obj);
      M v = (o.*get)();
      Codec<M>::read(in, v, ctx);
      (o.*set)(v);
    };
    f.write = [get](const void* obj) { return Codec<M>::write((static_cast<const T*>(obj)->*get)()); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// An operation callable by name with no argument.
  template <class C, class R>
  TypeBuilder& method(const char* name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_.methods.push_back(
        {name, ValueKind::None, [fn](void* obj, const Value&) { (static_cast<T*>(obj)->*fn)(); }});
    return *this;
  }
  /// An operation callable by name with one int/float/bool/string/object argument.
  template <class C, class R, class A>
  TypeBuilder& method(const char* name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    info_.methods.push_back({name, ArgTraits<A>::kind, [fn](void* obj, const Value& v) {
                               (static_cast<T*>(obj)->*fn)(ArgTraits<A>::get(v));
                             }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
TypeInfo& TypeRegistry::add(const std::string& name) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  if constexpr (std::is_base_of_v<Component, T>) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->cast = [](Component* c) -> void* { return static_cast<T*>(c); };
  }
  if constexpr (Described<T>) {
    TypeBuilder<T> b(*info);
    T::describe(b);
  }
  TypeInfo* raw = info.get();
  byName_[name] = std::move(info);
  byType_[std::type_index(typeid(T))] = raw;
  return *raw;
}

template <class T>
const TypeInfo& recordInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    TypeBuilder<T> b(i);
    T::describe(b);
    return i;
  }();
  return info;
}

// Codecs -----------------------------------------------------------------------
std::string jsonKind(const json& j);
/// A JSON number as a float; one outside float's range (3.4e38) is refused,
/// so nothing from a content file reaches physics, the camera or the UI as inf.
float finiteFloat(const json& in, LoadContext& ctx);

template <>
struct Codec<bool> {
  static void read(const json& in, bool& out, LoadContext& ctx) {
    if (!in.is_boolean()) ctx.fail("expected true or false, found " + jsonKind(in));
    out = in.get<bool>();
  }
  static json write(bool v) { return v; }
  static std::string name() { return "bool"; }
};

template <>
struct Codec<int> {
  static void read(const json& in, int& out, LoadContext& ctx) {
    if (!in.is_number_integer()) ctx.fail("expected an integer, found " + jsonKind(in));
    const auto v = in.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) ctx.fail("integer out of 32-bit range");
    out = static_cast<int>(v);
  }
  static json write(int v) { return v; }
  static std::string name() { return "int"; }
};

template <>
struct Codec<float> {
  static void read(const json& in, float& out, LoadContext& ctx) {
    if (!in.is_number()) ctx.fail("expected a number, found " + jsonKind(in));
    out = finiteFloat(in, ctx);
  }
  static json write(float v) { return v; }
  static std::string name() { return "float"; }
};

template <>
struct Codec<double> {
  static void read(const json& in, double& out, LoadContext& ctx) {
    if (!in.is_number()) ctx.fail("expected a number, found " + jsonKind(in));
    out = in.get<double>();
    if (!std::isfinite(out)) ctx.fail("expected a finite number");
  }
  static json write(double v) { return v; }
  static std::string name() { return "double"; }
};

template <>
struct Codec<std::string> {
  static void read(const json& in, std::string& out, LoadContext& ctx) {
    if (!in.is_string()) ctx.fail("expected a string, found " + jsonKind(in));
    out = in.get<std::string>();
  }
  static json write(const std::string& v) { return v; }
  static std::string name() { return "string"; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(const json& in, E& out, LoadContext& ctx) {
    int v = 0;
    Codec<int>::read(in, v, ctx);
    out = static_cast<E>(v);
  }
  static json write(E v) { return static_cast<int>(v); }
  static std::string name() { return "enum"; }
};

/// Reads an array of exactly `n` numbers.
void readFloats(const json& in, float* out, size_t n, LoadContext& ctx);

template <>
struct Codec<Vec2> {
  static void read(const json& in, Vec2& v, LoadContext& ctx) { readFloats(in, &v.x, 2, ctx); }
  static json write(const Vec2& v) { return json::array({v.x, v.y}); }
  static std::string name() { return "vec2"; }
};
template <>
struct Codec<Vec3> {
  static void read(const json& in, Vec3& v, LoadContext& ctx) { readFloats(in, &v.x, 3, ctx); }
  static json write(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
  static std::string name() { return "vec3"; }
};
template <>
struct Codec<Vec4> {
  static void read(const json& in, Vec4& v, LoadContext& ctx) { readFloats(in, &v.x, 4, ctx); }
  static json write(const Vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
  static std::string name() { return "vec4"; }
};
template <>
struct Codec<Color> {
  /// [r, g, b] or [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa".
  static void read(const json& in, Color& c, LoadContext& ctx);
  static json write(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
  static std::string name() { return "color"; }
};
template <>
struct Codec<Quat> {
  /// Euler angles in degrees.
  static void read(const json& in, Quat& q, LoadContext& ctx) {
    Vec3 e;
    readFloats(in, &e.x, 3, ctx);
    q = quatFromEuler(e);
  }
  static json write(const Quat& q) { return Codec<Vec3>::write(eulerFromQuat(q)); }
  static std::string name() { return "rotation"; }
};

template <>
struct Codec<Ref<GameObject>> {
  /// A path to an object of the same file ("Canvas/Panel"), or null.
  static void read(const json& in, Ref<GameObject>& out, LoadContext& ctx) {
    out.reset();
    if (in.is_null()) return;
    if (!in.is_string()) ctx.fail("expected an object path or null, found " + jsonKind(in));
    ctx.deferObject(in.get<std::string>(), [&out](GameObject* g) { out = g; });
  }
  static json write(const Ref<GameObject>& r) { return r ? json(r->path()) : json(nullptr); }
  static std::string name() { return "object"; }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  /// A path to an object of the same file that carries a T, or null.
  static void read(const json& in, Ref<T>& out, LoadContext& ctx) {
    out.reset();
    if (in.is_null()) return;
    if (!in.is_string()) ctx.fail("expected an object path or null, found " + jsonKind(in));
    const std::string path = in.get<std::string>();
    const std::string where = ctx.where();
    ctx.deferObject(path, [&out, path, where](GameObject* g) {
      T* c = g->GetComponent<T>();
      if (!c)
        throw LoadError(where + ": object '" + clipText(path, 160) + "' has no component of the referenced type");
      out = c;
    });
  }
  static json write(const Ref<T>& r) {
    return r ? json(r->gameObject().path()) : json(nullptr);
  }
  static std::string name() { return "component"; }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(const json& in, std::vector<T>& out, LoadContext& ctx) {
    if (!in.is_array()) ctx.fail("expected a list, found " + jsonKind(in));
    out.clear();
    out.resize(in.size());  // sized once: deferred references point into it
    const std::string base = ctx.field;
    for (size_t i = 0; i < in.size(); ++i) {
      ctx.field = base + "[" + std::to_string(i) + "]";
      Codec<T>::read(in[i], out[i], ctx);
    }
    ctx.field = base;
  }
  static json write(const std::vector<T>& v) {
    json a = json::array();
    for (auto& e : v) a.push_back(Codec<T>::write(e));
    return a;
  }
  static std::string name() { return "list<" + Codec<T>::name() + ">"; }
};

/// Reads the fields of a record or component from a JSON object; unknown keys fail.
void readFields(const TypeInfo& info, void* obj, const json& in, LoadContext& ctx);
json writeFields(const TypeInfo& info, const void* obj);

template <class T>
struct Codec<T, std::enable_if_t<Described<T> && !std::is_base_of_v<Component, T>>> {
  static void read(const json& in, T& out, LoadContext& ctx) {
    if (!in.is_object()) ctx.fail("expected an object of fields, found " + jsonKind(in));
    readFields(recordInfo<T>(), &out, in, ctx);
  }
  static json write(const T& v) { return writeFields(recordInfo<T>(), &v); }
  static std::string name() { return "record"; }
};

}  // namespace cb

namespace cb {
class Event;
template <>
struct Codec<Event> {
  /// [{"target": path, "component": "Type", "method": "Op", "arg": 3}, ...]
  static void read(const json& in, Event& ev, LoadContext& ctx);
  static json write(const Event& ev);
  static std::string name() { return "event"; }
};
}  // namespace cb
