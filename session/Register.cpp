/*
 * Enters the session's component types in the registry and puts the session's global state back
 * for a fresh start.
 */
#include "session/Register.h"

#include "platform/core/Describe.h"
#include "session/FPSDebug.h"
#include "session/GameController.h"
#include "session/LoadingScript.h"
#include "session/ScreenManager.h"
#include "session/Tutorial.h"
#include "session/TapDetector.h"
#include "session/UiAnmations.h"
#include "session/ClearOfBigBanner.h"
#include "session/Viewer.h"
#include "session/screenshot.h"

#include "session/GameManager.h"
#include "session/PenaltyLog.h"
#include "session/omni.h"

namespace cb {

// The strings are the registered names, separate from the C++ class names; a new component type of
// this subsystem needs a line here.
void registerSessionTypes(TypeRegistry& r) {
  r.add<LoadingScript>("LoadingScript");
  r.add<GameController>("GameController");
  r.add<UiAnmations>("UiAnmations");
  r.add<ClearOfBigBanner>("ClearOfBigBanner");
  r.add<ScreenManager>("ScreenManager");
  r.add<Tutorial>("Tutorial");
  r.add<PlayAnimationScript>("PlayAnimationScript");
  r.add<FPSDebug>("FPSDebug");
  r.add<FpsMs>("FpsMs");
  r.add<TapDetector>("TapDetector");
  r.add<screenshot>("screenshot");
  r.add<Viewer>("Viewer");
}

// State held in statics outlives a scene, so each new session-wide static needs its reset added
// here.
void resetSessionState() {
  GameManager::Instance().resetForTests();
  omni::reset();
  penalty_log::clear();
  FPSDebug::instanceRef = nullptr;
}

}  // namespace cb
