#pragma once
// The device's date and time, as the app-open ad's expiry reads it. Tests move
// it forward instead of waiting hours.
#include <chrono>

namespace cb {

class LocalClock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  static time_point now();
  static void advanceForTests(std::chrono::seconds by);
  static void resetForTests();
};

}  // namespace cb
