/*
 * Keeps settings in one map behind one mutex, which each method holds while it touches the map, so
 * calls from several threads take turns.
 */
#include "platform/store/MemoryStore.h"

#include <cmath>

namespace cb {

int MemoryStore::getInt(const std::string& key, int def) {
  std::lock_guard lock(mutex_);
  return store_detail::valueOr(values_, key, def);
}

void MemoryStore::setInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

float MemoryStore::getFloat(const std::string& key, float def) {
  std::lock_guard lock(mutex_);
  return store_detail::valueOr(values_, key, def);
}

void MemoryStore::setFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) return;  // as the file store: never kept
  std::lock_guard lock(mutex_);
  // Replaces an int under the same key too; getInt then gives the caller's default.
  values_[key] = value;
}

bool MemoryStore::hasKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

}  // namespace cb
