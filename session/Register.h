#pragma once
namespace cb {
class TypeRegistry;
/// Registers the session subsystem's component types.
void registerSessionTypes(TypeRegistry& r);
/// The session statics: the game manager and the shared driving inputs.
void resetSessionState();
}  // namespace cb
