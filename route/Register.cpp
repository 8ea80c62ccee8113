/*
 * Connects the route gameplay to the engine and the session code. Registration binds each
 * component class to its name and installs an adapter through which a level can set the route's
 * static fields. resetRouteState puts those fields, and two more that the adapter does not reach,
 * back to their starting values.
 */
#include "route/Register.h"

#include "platform/core/Describe.h"
#include "route/BusStop.h"
#include "route/RouteDebrief.h"
#include "route/CitySounds.h"
#include "route/EventBusStop.h"
#include "route/EventControler.h"
#include "route/NavmeshPathDraw.h"
#include "route/Passenger.h"
#include "route/PassengerClothes.h"
#include "route/Signals.h"
#include "route/SimpleStops.h"
#include "route/TrafficLight.h"
#include "route/Traffic.h"
#include "session/RoutePort.h"


namespace cb {
namespace {

/// What a level resets of the route gameplay's static state.
class RouteStatics final : public RoutePort {
 public:
  // These overrides let the caller work through RoutePort without naming the route classes.
  void resetViolations() override { RedColScript::voilationCount = 0; }
  void setPickUp(bool pickUp) override { BusStop::pickUp = pickUp; }
  void setEventPickUp(bool pickUp) override { EventBusStop::pickUp = pickUp; }
};

}  // namespace

void registerRouteTypes(TypeRegistry& r) {
  r.add<BusStop>("BusStop");
  r.add<RouteDebrief>("RouteDebrief");
  r.add<EventBusStop>("EventBusStop");
  r.add<EventControler>("EventControler");
  r.add<Passenger>("Passenger");
  r.add<PassengerDrop>("PassengerDrop");
  r.add<PassengerWardrobe>("PassengerWardrobe");
  r.add<DoorColor>("DoorColor");
  r.add<RedColScript>("RedColScript");
  r.add<GreenColScript>("GreenColScript");
  r.add<BusFrontCol>("BusFrontCol");
  r.add<TrafficLight>("TrafficLight");
  r.add<janta_car>("janta_car");
  r.add<ai_car>("ai_car");
  r.add<aam_janta>("aam_janta");
  r.add<moveObstacle>("moveObstacle");
  r.add<LookAtPlayer>("LookAtPlayer");
  r.add<TrafficEngineSound>("TrafficEngineSound");
  r.add<CityAmbience>("CityAmbience");
  r.add<StopChatter>("StopChatter");
  r.add<NavmeshPathDraw>("NavmeshPathDraw");
  r.add<bus_stop>("bus_stop");
  r.add<swari>("swari");
  r.add<destination_script>("destination_script");
  r.add<DeliveryBoard>("DeliveryBoard");
  r.add<busstop_anim>("busstop_anim");
  r.add<destination_anim>("destination_anim");
  r.add<dest_point>("dest_point");
  r.add<finishpoint>("finishpoint");
  r.add<go_sound>("go_sound");

  // The port is given this object's address, so it must outlive the call. As a function-level
  // static it is built once, and a repeated registration installs the same object.
  static RouteStatics statics;
  RoutePort::install(&statics);
}

void resetRouteState() {
  // Static fields outlive a scene, so without this a half-finished stop or a red-light count would
  // carry over into the next run.
  BusStop::pickUp = true;
  EventBusStop::pickUp = true;
  RedColScript::voilationCount = 0;
  PassengerDrop::delay = 0.f;
  NavmeshPathDraw::Instance.reset();
}

}  // namespace cb
