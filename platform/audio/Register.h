#pragma once
namespace cb {
class TypeRegistry;
/// Registers the audio components.
void registerAudioTypes(TypeRegistry& r);
/// The listener's statics back to their defaults (full volume, not paused).
void resetAudioState();
}  // namespace cb
