#pragma once
// The argument of an operation called by name: nothing, or one int, float,
// bool, string or object.
#include <string>
#include <variant>

#include "platform/core/Object.h"

namespace cb {

enum class ValueKind { None, Int, Float, Bool, String, Object };

const char* kindName(ValueKind k);

class Value {
 public:
  Value() = default;
  Value(int v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(static_cast<float>(v)) {}
  Value(bool v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Object* o) : v_(o ? o->id() : ObjectId{}) {}

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool isNone() const { return kind() == ValueKind::None; }
  int asInt() const;
  float asFloat() const;
  bool asBool() const;
  std::string asString() const;
  Object* asObject() const;
  /// Whether this value can be passed to a parameter of kind `k` (ints widen to
  /// floats; nothing converts to a string or object implicitly).
  bool convertibleTo(ValueKind k) const;
  std::string describe() const;

 private:
  std::variant<std::monostate, int, float, bool, std::string, ObjectId> v_;
};

}  // namespace cb
