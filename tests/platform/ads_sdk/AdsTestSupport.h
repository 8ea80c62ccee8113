#pragma once
// An engine with a fresh local ad network. Every case runs with the events
// delivered on the worker thread and again with them delivered on the main
// thread; both must see each event on the same frame.
#include <gtest/gtest.h>

#include "platform/ads_sdk/MobileAds.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {

inline ads::AdsSettings quickAds(bool onMainThread) {
  ads::AdsSettings s;
  s.latency = 0.5f;
  s.initLatency = 0.25f;
  s.deliverOnMainThread = onMainThread;
  return s;
}

class AdsTest : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  AdsTest() { ads::MobileAds::configure(quickAds(GetParam())); }
  ~AdsTest() override {
    engine.reset();  // components drop their ads while the network still runs
    ads::MobileAds::shutdown();
  }
  /// A fresh network with other settings (same delivery mode).
  void reconfigure(ads::AdsSettings s) {
    s.deliverOnMainThread = GetParam();
    ads::MobileAds::configure(s);
  }
  ads::AdNetwork& net() { return ads::MobileAds::network(); }
};

inline std::string deliveryName(const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "MainThread" : "WorkerThread";
}

}  // namespace cb::test
