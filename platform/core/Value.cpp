/*
 * Reads the stored variant back as whichever type a caller asks for, falling back to zero, false,
 * an empty string or null when the held kind does not fit. Each getter probes the alternatives
 * with std::get_if, so a mismatch does not throw. describe() picks the getter matching kind(), so
 * its text shows the held value unconverted.
 */
#include "platform/core/Value.h"

#include <fmt/format.h>

namespace cb {

const char* kindName(ValueKind k) {
  switch (k) {
    case ValueKind::None: return "none";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::Bool: return "bool";
    case ValueKind::String: return "string";
    case ValueKind::Object: return "object";
  }
  return "?";
}

int Value::asInt() const {
  if (auto* i = std::get_if<int>(&v_)) return *i;
  // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* f = std::get_if<float>(&v_)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  return 0;
}

float Value::asFloat() const {
  if (auto* f = std::get_if<float>(&v_)) return *f;
  if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
  return 0.f;
}

bool Value::asBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  if (auto* i = std::get_if<int>(&v_)) return *i != 0;
  return false;
}

std::string Value::asString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  return {};
}

Object* Value::asObject() const {
  // An id is held, not a pointer, so the lookup runs on every call and the result must be tested
  // for null.
  if (auto* id = std::get_if<ObjectId>(&v_)) return Object::resolve(*id);
  return nullptr;
}

// Conversion goes one way: an Int passes for a Float or Bool, but a Float does not pass for an
// Int, even though asInt() would truncate it.
bool Value::convertibleTo(ValueKind k) const {
  const ValueKind mine = kind();
  if (mine == k) return true;
  if (k == ValueKind::Float && mine == ValueKind::Int) return true;
  if (k == ValueKind::Bool && mine == ValueKind::Int) return true;
  return false;
}

std::string Value::describe() const {
  switch (kind()) {
    case ValueKind::None: return "none";
    case ValueKind::Int: return fmt::format("{}", asInt());
    case ValueKind::Float: return fmt::format("{}", asFloat());
    case ValueKind::Bool: return asBool() ? "true" : "false";
    case ValueKind::String: return fmt::format("\"{}\"", asString());
    case ValueKind::Object: {
      Object* o = asObject();
      return o ? fmt::format("object '{}'", o->objectName()) : "null object";
    }
  }
  return "?";
}

}  // namespace cb
