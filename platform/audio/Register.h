#pragma once
namespace cb {
class TypeRegistry;
/// Registers the audio components.
void registerAudioTypes(TypeRegistry& r);
}  // namespace cb
