#pragma once
// Delayed and repeating calls in scaled game time. A pending call survives the
// deactivation of its object; only cancelling it or destroying its component
// removes it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace cb {

class Component;

class Invoker {
 public:
  void add(Component* owner, std::string name, std::function<void()> fn, double due,
           double repeat);
  void cancel(const Component* owner, const std::string* name);
  bool pending(const Component* owner, const std::string* name) const;
  /// Runs every call whose time has come (in due order).
  void tick(double scaledTime);
  void clear() { calls_.clear(); }
  size_t count() const { return calls_.size(); }

 private:
  struct Call {
    uint64_t seq;
    Ref<Component> owner;
    std::string name;
    std::function<void()> fn;
    double due;
    double repeat;  // < 0: once
    bool cancelled = false;
  };
  std::vector<Call> calls_;
  uint64_t seq_ = 0;
};

}  // namespace cb
