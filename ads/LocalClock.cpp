/*
 * Adds a process-wide atomic offset to the system time; advances accumulate, so two of 3600
 * seconds read two hours ahead until reset.
 */
#include "ads/LocalClock.h"

#include <atomic>

namespace cb {
namespace {
std::atomic<int64_t> g_offsetSeconds{0};
}

LocalClock::time_point LocalClock::now() {
  return std::chrono::system_clock::now() + std::chrono::seconds(g_offsetSeconds.load());
}

void LocalClock::advanceForTests(std::chrono::seconds by) { g_offsetSeconds += by.count(); }
void LocalClock::resetForTests() { g_offsetSeconds = 0; }

}  // namespace cb
