#pragma once

#include <mutex>

#include "platform/store/SettingsStore.h"
#include "platform/store/StoredValue.h"

namespace cb {

// Settings that live only as long as the process: for tests, tools, and for a
// run whose settings file can't be used (nothing is saved then).
class MemoryStore final : public SettingsStore {
public:
  MemoryStore() = default;
  // Starts with `values` (a save read from a file this run cannot write).
  explicit MemoryStore(store_detail::ValueMap values) : values_(std::move(values)) {}

  int getInt(const std::string& key, int def = 0) override;
  void setInt(const std::string& key, int value) override;
  float getFloat(const std::string& key, float def = 0.f) override;
  void setFloat(const std::string& key, float value) override;
  bool hasKey(const std::string& key) override;

private:
  std::mutex mutex_;
  store_detail::ValueMap values_;
};

}  // namespace cb
