#pragma once
namespace cb {
class TypeRegistry;
/// Route gameplay types; also hands the level controller the route statics
/// it resets (BusStop.pickUp, RedColScript.voilationCount).
void registerRouteTypes(TypeRegistry& r);
}  // namespace cb
