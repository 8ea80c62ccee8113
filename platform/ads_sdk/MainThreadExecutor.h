#pragma once
// Work handed from SDK threads to the game's main thread. Anything posted runs
// on the main thread during the next frame's drain, never in the frame that
// posted it (so a handler posted from inside a drain waits one frame too).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace cb::ads {

class MainThreadExecutor {
 public:
  /// Thread-safe.
  void post(std::function<void()> fn);
  /// Main thread, once per frame: runs what was posted before this frame's drain.
  void drain(int64_t frame);
  void clear();
  size_t pending() const;

 private:
  struct Item {
    int64_t frame;
    std::function<void()> fn;
  };
  mutable std::mutex mu_;
  std::vector<Item> items_;
  std::atomic<int64_t> frame_{0};  // frame of the latest drain
};

}  // namespace cb::ads
