#pragma once
// Sound wiring of the program: the listener hears from the active camera,
// the mix's effects and music buses follow the saved "sound" and "music"
// switches, and --audio-capture records the mix of a run to a WAV file.
#include <memory>
#include <ostream>

#include "app/lib/AppOptions.h"

namespace cb {

class AudioCapture;
class Engine;

/// Installs the listener's camera lookup and the switches' system (for every
/// engine made afterwards). Called by registerAllTypes.
void installSoundWiring();

/// An offline capture in `engine` when `opt.audioCapture` is set, else null.
/// The caller keeps it until finishAudioCapture.
std::unique_ptr<AudioCapture> startAudioCapture(Engine& engine, const AppOptions& opt);
/// Writes the capture to opt.audioCapture, says so on `out`, and takes it
/// out of the engine. False when the file cannot be written.
bool finishAudioCapture(Engine& engine, std::unique_ptr<AudioCapture> capture, const AppOptions& opt,
                        std::ostream& out);

}  // namespace cb
