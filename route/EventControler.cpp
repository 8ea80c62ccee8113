/*
 * Places the bus as the scene starts, then uses a delayed call to reveal the level: the loading
 * panel goes, the minimap canvas and sound come on, and the stop sequence is reset.
 */
#include "route/EventControler.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/minimap/MiniMap.h"
#include "route/EventBusStop.h"
#include "session/GameController.h"

namespace cb {

void EventControler::Start() {
  GameObject* bus = GameObject::FindWithTag("BusPlayer");
  // Without a tagged bus or a start point the bus stays where the scene put it.
  if (bus && startPoint) {
    bus->transform().setPosition(startPoint->transform().position());
    bus->transform().setRotation(startPoint->transform().rotation());
  }
  // The name is the one registered in describe.
  Invoke("LoadingOff", 2.5f);
}

void EventControler::LoadingOff() {
  if (gameController) {
    if (GameObject* loading = gameController->gamepopup.loading_.get()) loading->SetActive(false);
    if (GameObject* canvas = gameController->gameObjs.miniMap_.get())
      if (auto* c = canvas->GetComponent<MiniMapCanvas>()) c->setEnabled(true);
  }
  AudioListener::pause = false;
  // The flag is static and may hold a value from an earlier run; this makes the route begin with a
  // boarding.
  EventBusStop::pickUp = true;
}

void EventControler::describe(TypeBuilder<EventControler>& d) {
  d.field("gameController", &EventControler::gameController, "the level controller");
  d.field("startPoint", &EventControler::startPoint, "the bus's start: position and rotation");
  d.method("LoadingOff", &EventControler::LoadingOff);
}

}  // namespace cb
