// What the ad network costs a frame: an idle tick, and a tick that delivers a
// load answer, with the events delivered by the worker thread (the main thread
// waits for it) against delivery on the main thread. Prints; never fails.
#include <benchmark/benchmark.h>

#include "platform/ads_sdk/AdFormats.h"
#include "platform/ads_sdk/MobileAds.h"

namespace {

using namespace cb::ads;

void BM_IdleTick(benchmark::State& state) {
  AdsSettings s;
  s.deliverOnMainThread = state.range(0) != 0;
  AdNetwork net(s);
  double t = 0;
  for (auto _ : state) net.tick(t += 1.0 / 60.0);
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(1)->ArgNames({"mainThread"});

void BM_TickDeliveringALoad(benchmark::State& state) {
  AdsSettings s;
  s.deliverOnMainThread = state.range(0) != 0;
  s.latency = 0.f;
  AdNetwork net(s);
  const uint64_t id = net.create(Format::Interstitial, test_units::kInterstitial);
  int delivered = 0;
  AdEvents e;
  e.loaded = [&] { ++delivered; };
  net.subscribe(id, e);
  double t = 0;
  for (auto _ : state) {
    net.load(id, {});
    net.tick(t += 1.0 / 60.0);
  }
  state.counters["delivered"] = delivered;
}
BENCHMARK(BM_TickDeliveringALoad)->Arg(0)->Arg(1)->ArgNames({"mainThread"});

}  // namespace

BENCHMARK_MAIN();
