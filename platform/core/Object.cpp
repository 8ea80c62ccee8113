#include "platform/core/Object.h"

#include <cassert>
#include <vector>

namespace cb {

// The registry is process-wide and single-threaded (main thread only). Slot 0
// is never used so a zero id always reads as null.
struct ObjectRegistry {
  std::vector<Object::Slot> slots{Object::Slot{}};
  std::vector<uint32_t> freeList;
  size_t live = 0;

  // Never freed: objects held by statics may still go (and handles still
  // be read) while the program's statics are destroyed at exit.
  static ObjectRegistry& get() {
    static auto* r = new ObjectRegistry;
    return *r;
  }
  void published() {
    Object::slots_ = slots.data();
    Object::slotCount_ = static_cast<uint32_t>(slots.size());
  }
};

Object::Object() {
  ObjectRegistry& r = ObjectRegistry::get();
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
    r.published();
  }
  Slot& s = r.slots[index];
  s.object = this;
  ++s.gen;
  id_ = {index, s.gen};
  ++r.live;
}

Object::~Object() {
  ObjectRegistry& r = ObjectRegistry::get();
  Slot& s = r.slots[id_.index];
  assert(s.object == this);
  s.object = nullptr;
  r.freeList.push_back(id_.index);
  --r.live;
}

size_t Object::liveCount() { return ObjectRegistry::get().live; }

}  // namespace cb
