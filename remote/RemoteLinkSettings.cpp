/*
 * Holds the one shared settings object, built on first use.
 */
#include "remote/RemoteLinkSettings.h"

namespace cb {

RemoteLinkSettings& RemoteLinkSettings::current() {
  static RemoteLinkSettings s;
  return s;
}

}  // namespace cb
