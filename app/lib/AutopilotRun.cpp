/*
 * Sets the game up for the autopilot and runs it, either headless from start to exit code or as a
 * standard system that engines create for themselves. The select functions write the mode into the
 * shared GameManager, which has to happen before the first scene loads. The headless run starts
 * the services, adds the pilot, loads the scene and steps with a fixed frame time until the pilot
 * is done or a limit is met. It then reads the results and a hash of the end state before the
 * engine quits.
 */
#include "app/lib/AutopilotRun.h"

#include <fmt/format.h>

#include <cstring>
#include <memory>

#include "app/lib/FirstScene.h"
#include "app/lib/Registration.h"
#include "app/lib/Ghost.h"
#include "app/lib/ReplayRecorder.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "app/lib/SoundWiring.h"
#include "platform/audio/AudioCapture.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {
namespace {

// FNV-1a, 64 bits.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void add(const T& v) {
    // Hashes the bytes as they lie in memory, so it suits plain numbers; a struct with padding
    // would bring in stray bytes.
    bytes(&v, sizeof v);
  }
  void add(const std::string& s) {
    bytes(s.data(), s.size());
    // The closing zero keeps neighbours apart: "ab" then "c" hashes differently from "a" then
    // "bc".
    add(uint8_t{0});
  }
};

constexpr int kIndexedKeys = 32;  // "Level0".."Level31" and the like

}  // namespace

// Sets each mode flag, not just its own, so nothing is left over from an earlier mode. The
// tutorial and parking selections start from here and must change their flags after this call, or
// it would undo them.
void selectCareerLevel(int level) {
  GameManager& gm = GameManager::Instance();
  gm.isClassicMode = true;
  gm.isParkingMode = false;
  gm.isVRmode = false;
  gm.isEvent = false;
  gm.isTutorial = false;
  gm.isMusic = true;
  gm.isSound = true;
  gm.Controls = 0;
  gm.CLevel = level;
}

void selectTutorial() {
  selectCareerLevel(0);
  GameManager::Instance().isTutorial = true;
}

void selectParkingLevel(int level) {
  selectCareerLevel(0);
  GameManager& gm = GameManager::Instance();
  gm.isClassicMode = false;
  gm.isParkingMode = true;
  gm.PLevel = level;
}

AutopilotConfig autopilotConfig(const AppOptions& opt) {
  AutopilotConfig c;
  c.firstLevel = opt.levelFirst;
  c.lastLevel = opt.levelLast;
  c.redLightsToRun = opt.redLightsToRun;
  c.parking = opt.parking.has_value();
  c.event = opt.event;
  c.tutorial = opt.tutorial;
  return c;
}

// Two runs match only if the bus's pose agrees to the last bit and the coins, the saved keys and
// the frame count are equal. The order of the adds is part of the result, so changing it changes
// the hashes.
uint64_t stateHash(Engine& engine) {
  Hasher h;
  if (CarController* car = CarSettings::activePlayerVehicle()) {
    const Vec3 p = car->transform().position();
    const Quat q = car->transform().rotation();
    h.add(p.x), h.add(p.y), h.add(p.z);
    h.add(q.w), h.add(q.x), h.add(q.y), h.add(q.z);
  } else {
    h.add(std::string("no bus"));
  }
  h.add(Prefs::GetInt(keys::Coins));
  for (const keys::KeyInfo& k : keys::table()) {
    const int n = k.indexed ? kIndexedKeys : 1;
    for (int i = 0; i < n; ++i) {
      const std::string name = k.indexed ? k.name + std::to_string(i) : k.name;
      // Absent keys are passed over and present ones hashed with their name, so a stored 0 differs
      // from no entry.
      if (!Prefs::HasKey(name)) continue;
      h.add(name);
      if (k.type == keys::KeyType::Float)
        h.add(Prefs::GetFloat(name, k.defaultValue));
      else
        h.add(Prefs::GetInt(name));
    }
  }
  h.add(engine.clock().frameCount);
  return h.h;
}

// Exit codes: 0 when the pilot finished and succeeded, 1 when it didn't, 2 when the first scene
// can't start, 3 when a later load fails, 4 when only the audio capture failed, and kDataDirInUse
// when the services don't start.
AutopilotRunResult runAutopilotHeadless(const AppOptions& opt, std::ostream& out) {
  AutopilotRunResult result;
  registerAllTypes();
  Application::resetQuit();
  std::string busy;
  auto services = startServices(opt, &busy);
  if (!services) {
    out << "citybus: " << busy << "\n";
    result.exitCode = kDataDirInUse;
    return result;
  }
  printStoreReport(services->storeReport, out);

  AutopilotConfig cfg = autopilotConfig(opt);
  // The loop below watches done() itself and still needs the engine afterwards for the results.
  cfg.quitWhenDone = false;
  Autopilot pilot(cfg, &out);
  Engine engine(EngineConfig{opt.assetsDir});
  // The engine gets a bare pointer to a local, so both ways out from here remove the pilot again.
  engine.addSystem(&pilot);
  runWithoutWindow(engine);
  auto capture = startAudioCapture(engine, opt);
  if (opt.event || opt.tutorial)
    out << fmt::format("autopilot: {}, seed {}\n", opt.event ? "event route" : "tutorial", opt.seed);
  else
    out << fmt::format("autopilot: {} levels {}-{}, seed {}\n", opt.parking ? "parking" : "career", opt.levelFirst,
                       opt.levelLast, opt.seed);
  if (opt.parking)
    selectParkingLevel(opt.levelFirst);
  else
    selectCareerLevel(opt.levelFirst);
  // Parking too starts from the splash and goes through the menu's PARKING card.
  const std::string first = opt.scene.empty() ? std::string(scenes::Splash) : opt.scene;
  if (std::string err = loadFirstScene(engine, first); !err.empty()) {
    out << "cannot start: " << err << "\n";
    engine.removeSystem(&pilot);
    if (capture) engine.removeSystem(capture.get());
    result.exitCode = 2;
    return result;
  }
  auto recorder = startRecording(engine, opt, services->dataDir);
  auto ghost = startGhost(engine, opt.replay.empty() ? services->dataDir : ghostDataDir(opt));
  // Every attempt ends by the autopilot's own limit; this bound only guards
  // against a flow that never reaches one.
  const int levels = opt.levelLast - opt.levelFirst + 1;
  // With an attempt limit of 240 s, 3 attempts and 2 levels this is (240 + 60) * 3 * 2 = 1800 s,
  // or 108000 frames at 1/60 s.
  const double budget = (cfg.attemptLimit + 60.0) * cfg.attemptsPerLevel * levels;
  const auto maxFrames = static_cast<int64_t>(budget / opt.frameTime);
  const double limit = opt.seconds.value_or(1e300);
  bool timeUp = false;
  while (!pilot.done() && engine.clock().frameCount < maxFrames) {
    // The small allowance absorbs rounding in the summed time, which could otherwise let one frame
    // too many run.
    if (engine.clock().unscaledTime + 1e-9 >= limit) {
      timeUp = true;
      break;
    }
    if (!engine.scenes().failedLoad().empty()) break;
    if (recorder) recorder->beforeStep(opt.frameTime);
    engine.step(opt.frameTime);
    services->tick(engine.clock().frameCount);
  }
  const std::string failed = engine.scenes().failedLoad();
  if (!failed.empty()) out << fmt::format("[{:.2f}s] {}\n", engine.clock().unscaledTime, failed);
  if (timeUp)
    out << fmt::format("autopilot: stopped after {:.2f} s (--seconds) while {}\n", engine.clock().unscaledTime,
                       pilot.phaseName());
  else if (!pilot.done() && failed.empty())
    out << "autopilot: stopped at the frame limit while " << pilot.phaseName() << "\n";

  if (recorder) recorder->finish();
  recorder.reset();
  result.results = pilot.results();
  result.frames = engine.clock().frameCount;
  // Read before applicationQuit(), while the bus and the scene are still in place.
  result.stateHash = stateHash(engine);
  // A failed load outranks the pilot's own result; stopping at a time or frame limit gives 1, as
  // the pilot isn't done.
  result.exitCode = !failed.empty() ? 3 : pilot.done() && pilot.succeeded() ? 0 : 1;
  if (services->store->pendingChanges() > 0) out << services->saveNotice() << "\n";
  out << fmt::format("state {:016x} after {} frames\n", result.stateHash, result.frames);
  out.flush();
  engine.applicationQuit();
  engine.removeSystem(&pilot);
  // The capture is finished whatever the outcome, but its failure doesn't replace an earlier error
  // code.
  if (!finishAudioCapture(engine, std::move(capture), opt, out) && result.exitCode == 0) result.exitCode = 4;
  return result;
}

void installAutopilot(const AppOptions& opt, std::ostream& out) {
  AutopilotConfig cfg = autopilotConfig(opt);
  std::ostream* o = &out;
  // The settings are copied into the factory but the stream is held by pointer, so `out` has to
  // outlive the engines made with it.
  Engine::addStandardSystem("autopilot", [cfg, o](Engine&) { return std::make_unique<Autopilot>(cfg, o); });
}

void uninstallAutopilot() {
  // Registers a factory under the same name that yields no system.
  Engine::addStandardSystem("autopilot", [](Engine&) { return std::unique_ptr<System>(); });
}

}  // namespace cb
