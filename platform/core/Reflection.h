#pragma once
// Per-type descriptions of components and plain records: their fields (name,
// type, default, a line of documentation) and the operations callable by name.
// One description serves the scene loader, UI event bindings, SendMessage,
// delayed calls by name and the debug inspector.
//
// A component declares itself once, in its .cpp:
//   void BusStop::describe(TypeBuilder<BusStop>& d) {
//     d.field("holdSpeed", &BusStop::holdSpeed, "units/s below which the stop takes the bus");
//     d.method("Open", &BusStop::Open);
//   }
// and its subsystem's register function calls registry.add<BusStop>("BusStop").
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Value.h"

namespace cb {

class Component;
class GameObject;
class LoadContext;
template <class T>
class TypeBuilder;

/// Bad content: the message names the file, the object path and the field.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FieldInfo {
  std::string name;
  std::string typeName;  ///< e.g. "float", "list<Ref<GameObject>>"
  std::string doc;
  std::function<void(void* obj, const nlohmann::json& in, LoadContext& ctx)> read;
  std::function<nlohmann::json(const void* obj)> write;
};

struct MethodInfo {
  std::string name;
  ValueKind arg = ValueKind::None;
  std::function<void(void* obj, const Value& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<Component>()> create;  ///< null for records
  std::function<void*(Component*)> cast;               ///< Component* -> T* as void*

  const FieldInfo* field(const std::string& n) const;
  const MethodInfo* method(const std::string& n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  template <class T>
  TypeInfo& add(const std::string& name);
  const TypeInfo* find(const std::string& name) const;
  const TypeInfo* find(std::type_index t) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

/// Calls `method` on component `c` with `arg`. Returns false and logs when the
/// type has no such operation or the argument does not fit.
bool callMethod(Component& c, const std::string& method, const Value& arg);

}  // namespace cb
