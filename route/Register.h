#pragma once
namespace cb {
class TypeRegistry;
/// Route gameplay types; also hands the level controller the route statics
/// it resets (BusStop.pickUp, RedColScript.voilationCount).
void registerRouteTypes(TypeRegistry& r);
/// The route statics: the pick-up flag, the red-light count, the drop walk
/// delay, the guidance line's instance.
void resetRouteState();
}  // namespace cb
