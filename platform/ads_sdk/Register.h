#pragma once
namespace cb {
class TypeRegistry;
/// The second ad network's wrapper and the ad overlay.
void registerAdsSdkTypes(TypeRegistry& r);
}  // namespace cb
