#pragma once
// A UI event (a button's click, a slider's change): operations bound in the
// scene file by target object, component type and operation name, with a
// fixed argument or the event's own value, plus listeners added in code.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace cb {

struct EventBinding {
  Ref<GameObject> target;
  std::string component;  ///< registered component type on the target
  std::string method;     ///< operation of that type
  Value arg;              ///< fixed argument (none for operations without one)
  bool dynamic = false;   ///< pass the event's value instead of `arg`
};

class Event {
 public:
  std::vector<EventBinding> bindings;

  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void AddListener(std::function<void(const Value&)> fn) { valueListeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() {
    listeners_.clear();
    valueListeners_.clear();
  }
  /// Calls every binding, then every listener. A binding whose target was
  /// destroyed is skipped.
  void Invoke(const Value& value = {}) const;
  size_t size() const { return bindings.size() + listeners_.size() + valueListeners_.size(); }

 private:
  std::vector<std::function<void()>> listeners_;
  std::vector<std::function<void(const Value&)>> valueListeners_;
};

}  // namespace cb
