/*
 * Keeps a mutex-guarded queue of callbacks, each stamped with the frame of the latest drain; drain
 * runs those stamped before the frame it is given and keeps the rest.
 */
#include "platform/ads_sdk/MainThreadExecutor.h"

#include <spdlog/spdlog.h>

namespace cb::ads {

void MainThreadExecutor::post(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  items_.push_back({frame_.load(), std::move(fn)});
}

void MainThreadExecutor::drain(int64_t frame) {
  std::vector<Item> due;
  {
    std::lock_guard lock(mu_);
    frame_.store(frame);
    std::vector<Item> later;
    for (auto& it : items_) (it.frame < frame ? due : later).push_back(std::move(it));
    items_ = std::move(later);
  }
  // The mutex is released by now, because a callback may call post, which locks it. A
  // std::exception from one callback does not stop the next.
  for (auto& it : due) {
    try {
      it.fn();
    } catch (const std::exception& e) {
      spdlog::error("ads: main-thread work failed: {}", e.what());
    }
  }
}

void MainThreadExecutor::clear() {
  std::lock_guard lock(mu_);
  items_.clear();
}

size_t MainThreadExecutor::pending() const {
  std::lock_guard lock(mu_);
  return items_.size();
}

}  // namespace cb::ads
