#pragma once
namespace cb {
class TypeRegistry;
/// Registers the cockpit component and its records.
void registerCockpitTypes(TypeRegistry& r);
}  // namespace cb
