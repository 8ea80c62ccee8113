#pragma once
namespace cb {
class TypeRegistry;
/// The ad controller and the top-right banner backdrop.
void registerAdsTypes(TypeRegistry& r);
}  // namespace cb
