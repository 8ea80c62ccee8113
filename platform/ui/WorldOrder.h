#pragma once
// The indexed components of a type in the order a walk of the world meets
// them (objects depth first, parents first, then component order), and a
// cache of that order that is worked out again only when the world's shape
// changed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cb {

/// The indexed components of type T that pass `keep`, in world order.
template <class T, class Keep>
std::vector<T*> inWorldOrder(Keep keep) {
  struct Entry {
    std::vector<size_t> key;
    T* item;
  };
  std::vector<Entry> found;
  for (Component* c : Engine::get().componentsOfType<T>()) {
    auto* t = componentCast<T>(c);
    if (!t || !keep(*t)) continue;
    std::vector<size_t> key = worldOrderKey(t->gameObject());
    const auto& all = t->gameObject().components();
    size_t i = 0;
    while (i < all.size() && all[i].get() != c) ++i;
    key.push_back(i);
    found.push_back({std::move(key), t});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& e : found) out.push_back(e.item);
  return out;
}

/// Every indexed T in world order, switched on or not, kept until the
/// world's shape changes (an object or component added, removed or moved).
template <class T>
class WorldOrderCache {
 public:
  const std::vector<T*>& get() {
    if (version_ != GameObject::structureVersion()) {
      items_ = inWorldOrder<T>([](T&) { return true; });
      version_ = GameObject::structureVersion();
    }
    return items_;
  }

 private:
  std::vector<T*> items_;
  uint64_t version_ = UINT64_MAX;
};

}  // namespace cb
