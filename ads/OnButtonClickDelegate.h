#pragma once
// A multicast notification with one integer argument (the coins of a reward).
// A subscriber may name the component it belongs to: once that component is
// destroyed its handler is skipped and dropped, so a scene that forgets to
// unsubscribe cannot be called after it is gone.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class OnButtonClickDelegate {
 public:
  using Handler = std::function<void(int reward)>;

  /// Returns a token for Remove.
  int Add(Handler fn, Component* owner = nullptr);
  void Remove(int token);
  /// Calls every live subscriber in subscription order; handlers added or
  /// removed meanwhile take effect from the next call.
  void Invoke(int reward);
  size_t count() const;
  bool empty() const { return count() == 0; }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    int token;
    Handler fn;
    Ref<Component> owner;
    bool owned;
  };
  std::vector<Entry> entries_;
  int next_ = 1;
};

}  // namespace cb
