/*
 * Turns a decoded replay back into a run and judges whether it ended in the same state.
 * loadReplayForRun comes first: it checks the file and overwrites the options and the GameManager
 * selection, which startReplayServices and the first scene load then rely on. After that,
 * beforeStep and the engine's step alternate, frame by frame, until the recorded count is reached,
 * and finish compares the state hash.
 */
#include "app/lib/ReplayPlayer.h"

#include <fmt/format.h>

#include "app/lib/AutopilotRun.h"
#include "app/lib/BuildIdentity.h"
#include "app/lib/FirstScene.h"
#include "app/lib/Registration.h"
#include "app/lib/ReplaySave.h"
#include "app/lib/RunOutput.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Application.h"
#include "platform/core/AssetPath.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"

namespace cb {

// The event route has no level number worth printing (the recorder stores 0), so it is named
// without one.
std::string describeReplay(const Replay& r) {
  const std::string what = r.mode == ReplayMode::Event ? std::string("the event route")
                                                       : fmt::format("{} level {}", modeName(r.mode), r.level);
  return fmt::format("{}, {} after {:.1f} s, {} frames", what, resultName(r.result), r.seconds, r.frames);
}

bool ReplayPlayer::beforeStep(Engine& engine, double& dt) {
  const auto frame = static_cast<uint64_t>(engine.clock().frameCount);
  // The count is of frames already run: a replay of 100 frames steps at counts 0 to 99 and stops
  // at 100.
  if (frame >= r_.frames) return false;
  // next_ only moves forward, so this relies on the events being in frame order; several events of
  // one frame are applied in the order they were recorded.
  for (; next_ < r_.events.size() && r_.events[next_].frame <= frame; ++next_) {
    const ReplayEvent& e = r_.events[next_];
    switch (e.op) {
      case ReplayEvent::Op::Input: Input::apply(e.input); break;
      // Only changes of frame time are stored, so the value stays in dt_ for later frames until
      // another event replaces it.
      case ReplayEvent::Op::FrameTime: dt_ = e.seconds; break;
      case ReplayEvent::Op::Screen:
        Screen::width = e.w;
        Screen::height = e.h;
        break;
      case ReplayEvent::Op::Focus: engine.applicationFocus(e.on); break;
      case ReplayEvent::Op::Pause: engine.applicationPause(e.on); break;
    }
  }
  dt = dt_;
  // The engine runs its first frame at time 0 whatever it is given, so that frame adds nothing:
  // three frames at 0.02 s make 0.04 s.
  if (frame > 0) time_ += dt_;
  return true;
}

int ReplayPlayer::finish(Engine& engine, std::ostream& out) const {
  const uint64_t hash = stateHash(engine);
  const auto frames = static_cast<uint64_t>(engine.clock().frameCount);
  out << fmt::format("state {:016x} after {} frames\n", hash, frames);
  // The frame count must match as well as the hash.
  if (hash == r_.stateHash && frames == r_.frames) {
    out << "replay: the same state as the recorded run\n";
    return 0;
  }
  out << fmt::format("replay: diverged from the recorded run (recorded: state {:016x} after {} frames)\n",
                     r_.stateHash, r_.frames);
  return 1;
}

std::optional<Replay> loadReplayForRun(AppOptions& opt, const std::filesystem::path& assetsDir, std::string& error) {
  const std::string file = clipText(opt.replay.string(), 120);
  std::string why;
  auto r = readReplay(opt.replay, why);
  if (!r) {
    error = fmt::format("citybus: --replay {}: {}", file, why);
    return std::nullopt;
  }
  if (const std::string mine = buildIdentity(Engine::resolveAssetsDir(assetsDir)); r->build != mine) {
    error = fmt::format("citybus: --replay {}: recorded by another build of the game ({}; this is {}), so it is not "
                        "played: this build could play it differently",
                        file, clipText(r->build, 64), mine);
    return std::nullopt;
  }
  if (r->viewer) {
    error = fmt::format("citybus: --replay {}: a viewer-mode run, whose remote controller is not recorded", file);
    return std::nullopt;
  }
  // Nothing in opt or the GameManager is changed before this point, so a refused replay leaves
  // both as they were.
  opt.seed = r->seed;
  opt.scene = r->scene;
  opt.ads.fillRate = r->adFill, opt.ads.latency = r->adLatency, opt.ads.initLatency = r->adInitLatency;
  opt.ads.seed = r->adSeed, opt.ads.adsOff = r->adsOff, opt.ads.testMode = r->adsTest;
  opt.ads.autoClose = r->adAutoClose;
  opt.analytics.status = static_cast<analytics::DependencyStatus>(r->analyticsStatus);
  // Not a recorded value: it is emptied so that a path set for this run does not reach
  // Analytics::configure.
  opt.analytics.eventsFile.clear();
  GameManager& gm = GameManager::Instance();
  gm.isClassicMode = r->classicMode, gm.isParkingMode = r->parkingMode, gm.isVRmode = false, gm.isEvent = r->event;
  gm.isTutorial = r->tutorial, gm.isMusic = r->music, gm.isSound = r->sound;
  gm.Controls = r->controls, gm.CLevel = r->careerLevel, gm.PLevel = r->parkingLevel;
  return r;
}

std::unique_ptr<Services> startReplayServices(const AppOptions& opt, const Replay& r) {
  auto s = std::make_unique<Services>();
  setupLogging({}, opt.verbose);
  // The returned Services owns the store while Prefs gets only a raw pointer, so the caller must
  // keep it for as long as Prefs is used.
  s->store = storeFromSnapshot(r.save);
  Prefs::install(s->store.get());
  Random::seed(opt.seed);
  ads::MobileAds::configure(opt.ads);
  analytics::Analytics::configure(opt.analytics);
  return s;
}

int runReplayHeadless(const AppOptions& opt, const Replay& r, std::ostream& out) {
  registerAllTypes();
  Application::resetQuit();
  // Declared before the engine, so it is destroyed after it and the save store outlives the
  // engine's teardown.
  auto services = startReplayServices(opt, r);
  out << "replay: " << describeReplay(r) << "\n";
  Engine engine(EngineConfig{opt.assetsDir});
  runWithoutWindow(engine);
  echoSceneLoads(engine, out);
  if (std::string err = loadFirstScene(engine, opt.scene); !err.empty()) {
    out << "cannot start: " << err << "\n";
    // Exit codes: 2 when the first scene does not load, 3 when a later one fails, otherwise 0 or 1
    // from finish.
    return 2;
  }
  ReplayPlayer player(r);
  double dt = 0;
  while (player.beforeStep(engine, dt) && engine.scenes().failedLoad().empty()) {
    engine.step(dt);
    services->tick(engine.clock().frameCount);
  }
  // The loop also ends on a failed scene load; that is reported by itself, without comparing a
  // state cut short.
  if (const std::string& failed = engine.scenes().failedLoad(); !failed.empty()) {
    out << fmt::format("[{:.2f}s] {}\n", engine.clock().unscaledTime, failed);
    engine.applicationQuit();
    return 3;
  }
  const int code = player.finish(engine, out);
  out.flush();
  engine.applicationQuit();
  return code;
}

}  // namespace cb
