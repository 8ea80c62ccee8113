#pragma once
// Every engine object (game objects and components) has an id made of a slot
// index and a generation. A weak handle stores the id, never a pointer, so a
// destroyed object reads as null however long the handle lives (static fields
// that outlive scenes rely on this).
#include <cstdint>
#include <string>

namespace cb {

struct ObjectId {
  uint32_t index = 0;  ///< slot in the registry; 0 means "none"
  uint32_t gen = 0;    ///< bumped every time the slot is reused
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  /// Display name of the object (a component reports its game object's name).
  virtual const std::string& objectName() const = 0;

  /// The live object behind an id, or null once it has been destroyed.
  static Object* resolve(ObjectId id) {
    if (id.index >= slotCount_) return nullptr;  // index 0 is never used: a zero id reads as null
    const Slot& s = slots_[id.index];
    return s.gen == id.gen ? s.object : nullptr;
  }
  /// Number of live objects (tests use it to see that nothing leaked).
  static size_t liveCount();

 private:
  friend struct ObjectRegistry;
  struct Slot {
    Object* object = nullptr;
    uint32_t gen = 0;
  };
  // The registry's slots as resolve reads them (the registry keeps these
  // up to date whenever its storage moves).
  static inline const Slot* slots_ = nullptr;
  static inline uint32_t slotCount_ = 0;

  ObjectId id_;
};

}  // namespace cb
