/*
 * Plays a run from start to exit code without a window. It starts the services, builds the engine,
 * loads the first scene, then steps the engine by a fixed frame time until the time limit, a quit
 * request or a failed scene load ends the loop. The recorder, the services and the remote link
 * echo are called around each step, and the closing lines and the sound capture come last.
 */
#include "app/lib/HeadlessRunner.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "app/lib/FirstScene.h"
#include "app/lib/Registration.h"
#include "app/lib/RemoteLinkRun.h"
#include "app/lib/Ghost.h"
#include "app/lib/ReplayRecorder.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "app/lib/SoundWiring.h"
#include "platform/audio/AudioCapture.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "session/GameManager.h"
#include "session/Scenes.h"

namespace cb {

int runHeadless(const AppOptions& opt, std::ostream& out) {
  registerAllTypes();
  std::string busy;
  auto services = startServices(opt, &busy);
  if (!services) {
    out << "citybus: " << busy << "\n";
    return kDataDirInUse;
  }
  printStoreReport(services->storeReport, out);

  Engine engine(EngineConfig{opt.assetsDir});
  runWithoutWindow(engine);
  auto capture = startAudioCapture(engine, opt);
  echoSceneLoads(engine, out);
  const std::string first = opt.scene.empty() ? std::string(scenes::Splash) : opt.scene;
  if (std::string err = loadFirstScene(engine, first); !err.empty()) {
    out << "cannot start: " << err << "\n";
    // `capture` is declared after the engine and so destroyed before it; the engine must let go of
    // it first.
    if (capture) engine.removeSystem(capture.get());
    return 2;
  }
  // Started only once the first scene is loaded. Both objects are declared after the engine, so
  // they are destroyed while it still exists, which the ghost's destructor needs.
  auto recorder = startRecording(engine, opt, services->dataDir);
  auto ghost = startGhost(engine, opt.replay.empty() ? services->dataDir : ghostDataDir(opt));
  // Without --seconds a headless run stops after a minute of game.
  const double limit = opt.seconds.value_or(60.0);
  Application::resetQuit();
  RemoteLinkEcho link;
  if (GameManager::Instance().isVRmode && !opt.realtime)
    out << "viewer mode without --realtime runs faster than a remote controller drives: add --realtime to drive it\n";
  const auto start = std::chrono::steady_clock::now();
  // The 1e-9 absorbs rounding in the summed frame times: a sum that lands just under the limit
  // would otherwise cost one extra frame.
  while (engine.clock().unscaledTime + 1e-9 < limit && !Application::quitRequested() &&
         engine.scenes().failedLoad().empty()) {
    // Must come before the step, as its name says: the recorder sees the frame time that the step
    // is about to use.
    if (recorder) recorder->beforeStep(opt.frameTime);
    engine.step(opt.frameTime);
    services->tick(engine.clock().frameCount);
    link.frame(engine, out);
    // --realtime: a frame is not shown before its time (a remote controller drives in real time).
    if (opt.realtime)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(engine.clock().unscaledTime)));
  }
  // A scene that fails to load during the run ends it with code 3, and the recording is not
  // finished.
  if (const std::string& failed = engine.scenes().failedLoad(); !failed.empty()) {
    out << fmt::format("[{:.2f}s] {}\n", engine.clock().unscaledTime, failed);
    engine.applicationQuit();
    return 3;
  }
  if (recorder) recorder->finish();
  if (Application::quitRequested()) out << fmt::format("[{:.2f}s] quit\n", engine.clock().unscaledTime);
  out << fmt::format("[{:.2f}s] stopped after {} frames in scene {}\n", engine.clock().unscaledTime,
                     engine.clock().frameCount, engine.scenes().activeName());
  if (services->store->pendingChanges() > 0) out << services->saveNotice() << "\n";
  if (GameManager::Instance().isVRmode)
    if (std::string pose = busPoseText(); !pose.empty()) out << fmt::format("[{:.2f}s] {}\n", engine.clock().unscaledTime, pose);
  engine.applicationQuit();
  return finishAudioCapture(engine, std::move(capture), opt, out) ? 0 : 4;
}

}  // namespace cb
