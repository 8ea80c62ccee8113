#include "platform/audio/Register.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"

namespace cb {

void registerAudioTypes(TypeRegistry& r) { r.add<AudioSource>("AudioSource"); }

}  // namespace cb
