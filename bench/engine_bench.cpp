// Engine overhead per frame: 1,000 components with an empty Update, against a
// bare loop making the same virtual calls. Prints; never fails.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {

// Two benchmarks each put the same number of Idle components through Update, one by stepping an
// engine and one by looping over pointers. The reporter in main keeps both times as they are
// printed, and main then divides them.
class Idle : public cb::Component {
 public:
  // Makes the compiler treat the object as used, so the empty body is not optimised away.
  void Update() override { benchmark::DoNotOptimize(this); }
};

constexpr int kComponents = 1000;

void BM_EngineFrame(benchmark::State& state) {
  cb::Engine engine;
  for (int i = 0; i < kComponents; ++i)
    cb::GameObject::Create("obj" + std::to_string(i))->AddComponent<Idle>();
  // Steps once before timing, so one-off work of the first step stays out of the measured frames.
  engine.step(0.f);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame);

void BM_BareVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<cb::Component>> comps;
  for (int i = 0; i < kComponents; ++i) comps.push_back(std::make_unique<Idle>());
  for (auto _ : state)
    for (auto& c : comps) c->Update();
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BareVirtualCalls);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  struct Collect : benchmark::ConsoleReporter {
    double frame = 0, bare = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
      ConsoleReporter::ReportRuns(runs);
      for (auto& r : runs) {
        // An exact match on the registered function's name: renaming a benchmark without changing
        // this string leaves its time at 0.
        if (r.benchmark_name() == "BM_EngineFrame") frame = r.GetAdjustedRealTime();
        if (r.benchmark_name() == "BM_BareVirtualCalls") bare = r.GetAdjustedRealTime();
      }
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Stays 0 when a command-line filter leaves out the bare benchmark, so this also prevents
  // dividing by zero.
  if (reporter.bare > 0)
    std::printf("engine frame / bare calls for %d components: %.2fx\n", kComponents,
                reporter.frame / reporter.bare);
  benchmark::Shutdown();
}
