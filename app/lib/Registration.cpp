/*
 * Holds the program's one list of component types to register and its one list of static state to
 * put back. Registration runs once per process, while the reset can run as often as a test needs
 * it.
 */
#include "app/lib/Registration.h"

#include "app/lib/SoundWiring.h"

#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Application.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/audio/Register.h"
#include "platform/render/Register.h"
#include "platform/ui/Register.h"
#include "platform/physics/Register.h"
#include "platform/input/Register.h"
#include "platform/anim/Register.h"
#include "platform/car/Register.h"
#include "vehicle/Register.h"
#include "platform/minimap/Register.h"
#include "platform/nav/Register.h"
#include "platform/ads_sdk/Register.h"
#include "ads/Register.h"
#include "session/Register.h"
#include "route/Register.h"
#include "parking/Register.h"
#include "vehicle/rccCustomControlRegister.h"
#include "menu/Register.h"
#include "remote/Register.h"

namespace cb {

void registerAllTypes() {
  static bool done = false;
  // Later calls return here, so neither the types nor the sound wiring is installed twice.
  if (done) return;
  done = true;
  TypeRegistry& r = TypeRegistry::instance();
  // Engine widgets first, then the game's subsystems.
  registerRenderTypes(r);
  registerAudioTypes(r);
  registerUiTypes(r);
  registerPhysicsTypes(r);
  registerInputTypes(r);
  registerAnimTypes(r);
  registerCarTypes(r);
  registerMinimapTypes(r);
  registerNavTypes(r);
  registerAdsSdkTypes(r);
  registerSessionTypes(r);
  registerRouteTypes(r);
  registerParkingTypes(r);
  registerCockpitTypes(r);
  registerVehicleTypes(r);
  registerAdsTypes(r);
  registerMenuTypes(r);
  registerRemoteTypes(r);
  installSoundWiring();
}

// A new subsystem with static state needs its reset added here, or one test's leftovers reach the
// next. The `done` flag above is not touched, so the types stay registered across resets.
void resetAllState() {
  Application::resetQuit();
  Time::setTimeScale(1.f);
  resetInputState();
  resetAudioState();
  resetCarState();
  resetAdsSdkState();
  analytics::Analytics::shutdown();
  resetSessionState();
  resetRouteState();
  resetVehicleState();
  resetAdsState();
  resetRemoteStatics();
}

}  // namespace cb
