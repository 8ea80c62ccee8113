/*
 * Keeps posted functions in one mutex-guarded list, stamped with the drain count at posting. A
 * drain moves the due ones out under the lock and runs them after releasing it, so a function can
 * itself call post without deadlocking.
 */
#include "platform/core/MainThread.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace cb::MainThread {
namespace {

struct Item {
  uint64_t drain;  // the drains counted when it was posted: it runs at a later one
  std::function<void()> fn;
};

struct Queue {
  std::mutex mu;
  std::vector<Item> items;
  uint64_t drains = 0;
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void post(std::function<void()> fn) {
  if (!fn) return;
  Queue& q = queue();
  std::lock_guard lock(q.mu);
  q.items.push_back({q.drains, std::move(fn)});
}

void drain() {
  Queue& q = queue();
  std::vector<Item> due;
  {
    std::lock_guard lock(q.mu);
    // Counted up before the comparison, so earlier posts have a smaller stamp: work posted after
    // four drains carries 4 and runs in the fifth.
    const uint64_t now = ++q.drains;
    std::vector<Item> later;
    for (auto& it : q.items) (it.drain < now ? due : later).push_back(std::move(it));
    q.items = std::move(later);
  }
  for (auto& it : due) {
    try {
      it.fn();
    } catch (const std::exception& e) {
      spdlog::error("main-thread work failed: {}", e.what());
    }
  }
}

void clear() {
  Queue& q = queue();
  std::lock_guard lock(q.mu);
  q.items.clear();
}

size_t pending() {
  Queue& q = queue();
  std::lock_guard lock(q.mu);
  return q.items.size();
}

}  // namespace cb::MainThread
