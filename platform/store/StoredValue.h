#pragma once

// What the stores keep per key, and the typed reads every store shares.
// Internal to platform/store.

#include <string>
#include <unordered_map>
#include <variant>

namespace cb::store_detail {

using StoredValue = std::variant<int, float>;
using ValueMap = std::unordered_map<std::string, StoredValue>;

// The value under `key` if it holds a T, else `def` (missing, or written as
// the other type).
template <typename T>
T valueOr(const ValueMap& values, const std::string& key, T def) {
  auto it = values.find(key);
  if (it == values.end()) return def;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

}  // namespace cb::store_detail
