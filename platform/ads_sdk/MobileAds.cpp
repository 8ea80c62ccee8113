#include "platform/ads_sdk/MobileAds.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"

namespace cb::ads {
namespace {

// The network's place in the frame. One object for the whole process, so an
// engine never holds a dangling System pointer when the network is replaced.
class Runtime final : public System {
 public:
  int order() const override { return system_order::kAds; }
  void afterUpdate() override {
    // The work posted to the main thread ran just before (frame step 7).
    if (auto n = current()) n->tick(Time::unscaledTime());
  }
  void applicationPause(bool paused) override {
    if (auto n = current()) n->notifyAppState(!paused);
  }

  std::shared_ptr<AdNetwork> current() {
    std::lock_guard lock(mu);
    return net;
  }
  std::shared_ptr<AdNetwork> ensure() {
    std::shared_ptr<AdNetwork> n;
    {
      std::lock_guard lock(mu);
      if (!net) net = std::make_shared<AdNetwork>(settings);
      n = net;
    }
    // Main thread only: join the running engine's frame if not yet there.
    if (Engine* e = Engine::tryGet()) {
      const auto& sys = e->systems();
      if (std::find(sys.begin(), sys.end(), this) == sys.end()) e->addSystem(this);
    }
    return n;
  }
  void replace(std::shared_ptr<AdNetwork> next) {
    std::shared_ptr<AdNetwork> old;
    {
      std::lock_guard lock(mu);
      old = std::move(net);
      net = std::move(next);
      ++generation;  // main-thread work posted for the old network is dropped
    }
    old.reset();  // joins its worker outside the lock
  }

  std::mutex mu;
  std::shared_ptr<AdNetwork> net;
  uint64_t generation = 0;  ///< counts network replacements (mu)
  AdsSettings settings;
};

Runtime& runtime() {
  static Runtime r;
  return r;
}

}  // namespace

const char* appStateName(AppState s) {
  return s == AppState::Foreground ? "Foreground" : "Background";
}

void MobileAds::configure(const AdsSettings& settings) {
  runtime().settings = sanitized(settings);
  runtime().replace(std::make_shared<AdNetwork>(runtime().settings));
}

void MobileAds::shutdown() { runtime().replace(nullptr); }

AdNetwork& MobileAds::network() { return *runtime().ensure(); }
std::shared_ptr<AdNetwork> MobileAds::shared() { return runtime().ensure(); }

void MobileAds::SetPauseAppWhileFullScreen(bool pause) {
  network().setPauseWhileFullScreen(pause);
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& config) {
  network().setRequestConfiguration(config);
}

void MobileAds::Initialize(std::function<void()> done) {
  network().initialize("primary", std::move(done));
}

void MobileAds::RunOnMainThread(std::function<void()> fn) {
  // Worker threads call this too: no engine lookup, only the process's queue.
  Runtime& r = runtime();
  uint64_t gen = 0;
  {
    std::lock_guard lock(r.mu);
    if (!r.net) {
      spdlog::warn("ads: main-thread work dropped: the ad network is shut down");
      return;
    }
    gen = r.generation;
  }
  MainThread::post([gen, fn = std::move(fn)] {
    Runtime& rt = runtime();
    {
      std::lock_guard lock(rt.mu);
      if (rt.generation != gen) return;  // its network was replaced or shut down
    }
    fn();
  });
}

void MobileAds::OpenAdInspector(std::function<void()> closed) {
  network().openInspector(std::move(closed));
}

int AppStateNotifier::Subscribe(std::function<void(AppState)> fn) {
  return MobileAds::network().subscribeAppState(
      [fn = std::move(fn)](bool fg) { fn(fg ? AppState::Foreground : AppState::Background); });
}

void AppStateNotifier::Unsubscribe(int token) {
  if (auto n = runtime().current()) n->unsubscribeAppState(token);  // never starts one
}

}  // namespace cb::ads
