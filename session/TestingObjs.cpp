/*
 * Overwrites the GameManager singleton's switches with the values held here, in two stages:
 * isTesting gates everything, and isExtra, which does nothing alone, adds the level and the bus.
 */
#include "session/TestingObjs.h"

#include "platform/core/Describe.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"

namespace cb {

void TestingObjs::SetInspecterValues() const {
  if (!isTesting) return;
  GameManager& gm = GameManager::Instance();
  gm.isClassicMode = isClassicMode;
  gm.isEvent = isEvent;
  gm.isTutorial = isTutorial;
  gm.isMusic = isMusic;
  gm.isSound = isSound;
  gm.isVRmode = isVRmode;
  gm.isParkingMode = isParkingmode;
  // The parking mode must already be copied by this point, because the choice between PLevel and
  // CLevel reads it back from the manager.
  if (!isExtra) return;
  (gm.isParkingMode ? gm.PLevel : gm.CLevel) = Levelno;
  gm.bus.number = Busno;
  // Unlike the other values, the bus also goes into the saved preferences.
  Prefs::SetInt(keys::SelectedBus, Busno);
}

void TestingObjs::describe(TypeBuilder<TestingObjs>& d) {
  d.field("isTesting", &TestingObjs::isTesting, "apply the test values");
  d.field("isExtra", &TestingObjs::isExtra, "also the level and the bus");
  d.field("isVRmode", &TestingObjs::isVRmode);
  d.field("isParkingmode", &TestingObjs::isParkingmode);
  d.field("isClassicMode", &TestingObjs::isClassicMode);
  d.field("isSound", &TestingObjs::isSound);
  d.field("isMusic", &TestingObjs::isMusic);
  d.field("isTutorial", &TestingObjs::isTutorial);
  d.field("isEvent", &TestingObjs::isEvent);
  d.field("Levelno", &TestingObjs::Levelno);
  d.field("Busno", &TestingObjs::Busno);
}

}  // namespace cb
