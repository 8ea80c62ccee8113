#pragma once
// Ref<T>: a weak, generation-checked handle to a game object or component.
// Store these instead of raw pointers; a destroyed target reads as null.
#include <type_traits>

#include "platform/core/Object.h"

namespace cb {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return static_cast<T*>(Object::resolve(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  // An exact match for a plain pointer, so `ref == this` is not ambiguous
  // beside the conversion to T* (clang rejects it without this).
  bool operator==(T* p) const requires(!std::is_const_v<T>) { return get() == p; }

 private:
  ObjectId id_;
};

}  // namespace cb
