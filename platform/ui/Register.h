#pragma once
namespace cb {
class TypeRegistry;
/// Registers the UI widgets' component types.
void registerUiTypes(TypeRegistry& r);
}  // namespace cb
