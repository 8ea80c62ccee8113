#include "app/lib/HeadlessRunner.h"

#include <fmt/format.h>

#include "app/lib/Registration.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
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
  echoSceneLoads(engine, out);
  const std::string first = opt.scene.empty() ? std::string(scenes::Splash) : opt.scene;
  if (std::string err = engine.scenes().loadNow(first); !err.empty()) {
    out << "cannot start: " << err << "\n";
    return 2;
  }
  // Without --seconds a headless run stops after a minute of game.
  const double limit = opt.seconds.value_or(60.0);
  Application::resetQuit();
  while (engine.clock().unscaledTime + 1e-9 < limit && !Application::quitRequested() &&
         engine.scenes().failedLoad().empty()) {
    engine.step(opt.frameTime);
    services->tick(engine.clock().frameCount);
  }
  if (const std::string& failed = engine.scenes().failedLoad(); !failed.empty()) {
    out << fmt::format("[{:.2f}s] {}\n", engine.clock().unscaledTime, failed);
    engine.applicationQuit();
    return 3;
  }
  if (Application::quitRequested()) out << fmt::format("[{:.2f}s] quit\n", engine.clock().unscaledTime);
  out << fmt::format("[{:.2f}s] stopped after {} frames in scene {}\n", engine.clock().unscaledTime,
                     engine.clock().frameCount, engine.scenes().activeName());
  if (services->store->pendingChanges() > 0) out << services->saveNotice() << "\n";
  engine.applicationQuit();
  return 0;
}

}  // namespace cb
