/*
 * Keeps a list of timed calls and runs the due ones on each tick, ordered by due time and then by
 * insertion. Calls are only flagged as cancelled while callbacks may be running; the end of the
 * tick erases them along with those whose owner is gone.
 */
#include "platform/core/Invoker.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace cb {

void Invoker::add(Component* owner, std::string name, std::function<void()> fn, double due,
                  double repeat) {
  calls_.push_back({seq_++, owner, std::move(name), std::move(fn), due, repeat});
}

void Invoker::cancel(const Component* owner, const std::string* name) {
  for (auto& c : calls_)
    if (c.owner.get() == owner && (!name || c.name == *name)) c.cancelled = true;
}

bool Invoker::pending(const Component* owner, const std::string* name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.owner.get() == owner && (!name || c.name == *name);
  });
}

void Invoker::tick(double now) {
  constexpr double eps = 1e-6;
  // Collect what is due first: a call may add or cancel others.
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].cancelled && calls_[i].due <= now + eps) due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due
                                          : calls_[a].seq < calls_[b].seq;
  });
  std::vector<uint64_t> seqs;
  for (size_t i : due) seqs.push_back(calls_[i].seq);
  // Entries are found again by sequence number, since a callback may change the list, even clear
  // it.
  for (uint64_t s : seqs) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == s; });
    if (it == calls_.end() || it->cancelled) continue;
    if (!it->owner) {
      it->cancelled = true;
      continue;
    }
    auto fn = it->fn;  // the call may grow calls_, so copy before running
    if (it->repeat >= 0) {
      // Moved on before the call, so the callback can still cancel its own repeats. Each runs at
      // most once per tick: due 1.0, repeat 0.1, ticked at 1.35, it runs once and becomes due at
      // 1.1. The minimum step keeps a zero repeat advancing.
      it->due += std::max(it->repeat, 1e-4);
    } else {
      it->cancelled = true;
    }
    fn();
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.owner; });
}

}  // namespace cb
