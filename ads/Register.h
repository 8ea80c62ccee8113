#pragma once
namespace cb {
class TypeRegistry;
/// The ad controller and the top-right banner backdrop; installs the level
/// scenes' ad port (AdsPort) on the controller.
void registerAdsTypes(TypeRegistry& r);
/// The ad controller's statics and the device clock's test offset.
void resetAdsState();
}  // namespace cb
