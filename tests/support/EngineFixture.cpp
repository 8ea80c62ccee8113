/*
 * Builds each test's engine on freshly reset statics and an in-memory settings store, then steps
 * it by simulated frames only, so no wall clock is involved.
 */
#include "tests/support/EngineFixture.h"

#include "app/lib/Registration.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/Prefs.h"
#include "remote/RemoteLinkSettings.h"

namespace cb::test {

EngineTest::EngineTest() {
  registerAllTypes();
  resetAllState();
  // A level in viewer mode opens the remote link: tests keep it on loopback.
  RemoteLinkSettings::current().listenAddress = "127.0.0.1";
  RemoteLinkSettings::current().announceAddress = "127.0.0.1";
  Prefs::install(&store);
  engine = std::make_unique<Engine>();
}

EngineTest::~EngineTest() {
  // The engine goes first, while the statics and the store it was built on are still in place.
  engine.reset();
  resetAllState();
  Prefs::install(nullptr);
}

void EngineTest::advance(double seconds, double dt) {
  // The 1e-9 below absorbs rounding: 0.1 s at 0.02 takes five frames, not a sixth.
  const double end = engine->clock().unscaledTime + seconds;
  while (engine->clock().unscaledTime + 1e-9 < end) engine->step(dt);
}

void EngineTest::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine->step(dt);
}

void EngineTest::loadSceneText(const std::string& json) {
  auto objs = SceneLoader(engine->assetsDir()).loadSceneText(json, "test scene");
  engine->addRoots(std::move(objs));
}

}  // namespace cb::test
