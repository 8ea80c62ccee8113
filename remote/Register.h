#pragma once
namespace cb {
class TypeRegistry;
/// Registers the remote link's components: the link, the profiles, the bus driving.
void registerRemoteTypes(TypeRegistry& r);
/// Puts the link's static state back as at start-up (test fixtures).
void resetRemoteStatics();
}  // namespace cb
