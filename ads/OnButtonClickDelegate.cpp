/*
 * Keeps subscribers in a list and calls them from a snapshot, checking each against the live list
 * first.
 */
#include "ads/OnButtonClickDelegate.h"

#include <algorithm>

namespace cb {

int OnButtonClickDelegate::Add(Handler fn, Component* owner) {
  const int token = next_++;
  // The owned flag tells a subscriber that never had an owner from one whose owner is gone.
  entries_.push_back({token, std::move(fn), Ref<Component>(owner), owner != nullptr});
  return token;
}

void OnButtonClickDelegate::Remove(int token) {
  std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
}

void OnButtonClickDelegate::Invoke(int reward) {
  std::erase_if(entries_, [](const Entry& e) { return e.owned && !e.owner; });
  const auto now = entries_;
  for (const auto& e : now) {
    if (e.owned && !e.owner) continue;  // destroyed by an earlier handler
    // A handler removed by an earlier one is skipped in this same call; one added now is not in
    // the snapshot.
    const bool stillSubscribed = std::any_of(entries_.begin(), entries_.end(),
                                             [&](const Entry& x) { return x.token == e.token; });
    if (stillSubscribed && e.fn) e.fn(reward);
  }
}

size_t OnButtonClickDelegate::count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return !e.owned || e.owner; }));
}

}  // namespace cb
