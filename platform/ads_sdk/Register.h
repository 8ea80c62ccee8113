#pragma once
namespace cb {
class TypeRegistry;
/// The second ad network's wrapper and the ad overlay.
void registerAdsSdkTypes(TypeRegistry& r);
/// Ends the ad network (joining its worker thread) so the next start is fresh.
void resetAdsSdkState();
}  // namespace cb
