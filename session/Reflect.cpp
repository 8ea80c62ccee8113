/*
 * Reaches a component's number field by name through its registered type description, with JSON as
 * the carrier in both directions. numberField is the shared gate that turns away null components,
 * undescribed types and fields that are not numeric.
 */
#include "session/Reflect.h"

#include "platform/core/Describe.h"

namespace cb {
namespace {
const FieldInfo* numberField(const Component* c, const std::string& field) {
  if (!c || !c->type() || !c->type()->cast) return nullptr;
  const FieldInfo* f = c->type()->field(field);
  if (!f || (f->typeName != "float" && f->typeName != "int" && f->typeName != "double")) return nullptr;
  return f;
}
}  // namespace

std::optional<float> getNumberField(const Component* c, const std::string& field) {
  const FieldInfo* f = numberField(c, field);
  if (!f) return std::nullopt;
  // Here write turns the field into JSON; the const_cast is needed because cast is given a
  // non-const pointer.
  const json v = f->write(c->type()->cast(const_cast<Component*>(c)));
  if (!v.is_number()) return std::nullopt;
  return v.get<float>();
}

bool setNumberField(Component* c, const std::string& field, float value) {
  const FieldInfo* f = numberField(c, field);
  if (!f) return false;
  LoadContext ctx;
  ctx.component = c->type()->name;
  ctx.field = field;
  try {
    // An int field is handed a whole number, cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (f->typeName == "int")
      f->read(c->type()->cast(c), json(static_cast<int>(value)), ctx);
    else
      f->read(c->type()->cast(c), json(value), ctx);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

Component* componentWithField(const GameObject* g, const std::string& field) {
  if (!g) return nullptr;
  for (const auto& c : g->components())
    if (numberField(c.get(), field)) return c.get();
  return nullptr;
}

}  // namespace cb
