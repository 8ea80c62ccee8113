#include "platform/core/Object.h"

#include <cassert>
#include <vector>

namespace cb {
namespace {

// The registry is process-wide and single-threaded (main thread only). Slot 0
// is never used so a zero id always reads as null.
struct Slot {
  Object* object = nullptr;
  uint32_t gen = 0;
};

struct Registry {
  std::vector<Slot> slots{Slot{}};
  std::vector<uint32_t> freeList;
  size_t live = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Object::Object() {
  Registry& r = registry();
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  Slot& s = r.slots[index];
  s.object = this;
  ++s.gen;
  id_ = {index, s.gen};
  ++r.live;
}

Object::~Object() {
  Registry& r = registry();
  Slot& s = r.slots[id_.index];
  assert(s.object == this);
  s.object = nullptr;
  r.freeList.push_back(id_.index);
  --r.live;
}

Object* Object::resolve(ObjectId id) {
  if (!id) return nullptr;
  Registry& r = registry();
  if (id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.gen == id.gen ? s.object : nullptr;
}

size_t Object::liveCount() { return registry().live; }

}  // namespace cb
