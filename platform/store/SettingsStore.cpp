/*
 * Gives the settings interface its defaulted virtual destructor, out of line.
 */
#include "platform/store/SettingsStore.h"

namespace cb {

SettingsStore::~SettingsStore() = default;

}  // namespace cb
