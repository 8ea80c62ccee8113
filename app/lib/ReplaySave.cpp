/*
 * Copies the saved values out of the installed store as a typed list, and builds a memory store
 * from such a list. Both directions branch on isFloat, so a value comes back under the type the
 * key table gave it.
 */
#include "app/lib/ReplaySave.h"

#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"
#include "session/SavedKeys.h"

namespace cb {

namespace {
constexpr int kIndexedKeys = 32;  // as the state hash counts them
}

std::vector<SavedValue> saveSnapshot() {
  std::vector<SavedValue> out;
  for (const keys::KeyInfo& k : keys::table()) {
    const int n = k.indexed ? kIndexedKeys : 1;
    for (int i = 0; i < n; ++i) {
      const std::string name = k.indexed ? k.name + std::to_string(i) : k.name;
      // Keys the store lacks are skipped rather than listed with a default, so a key that was
      // never set stays unset in the rebuilt store.
      if (!Prefs::HasKey(name)) continue;
      SavedValue v;
      v.key = name;
      v.isFloat = k.type == keys::KeyType::Float;
      if (v.isFloat)
        v.f = Prefs::GetFloat(name, k.defaultValue);
      else
        v.i = Prefs::GetInt(name);
      out.push_back(std::move(v));
    }
  }
  return out;
}

std::unique_ptr<SettingsStore> storeFromSnapshot(const std::vector<SavedValue>& save) {
  store_detail::ValueMap values;
  for (const SavedValue& v : save) {
    if (v.isFloat)
      values[v.key] = v.f;
    else
      values[v.key] = v.i;
  }
  return std::make_unique<MemoryStore>(std::move(values));
}

}  // namespace cb
