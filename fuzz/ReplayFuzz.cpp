// libFuzzer target: a replay file, which a player may have swapped or damaged.
// Any input must decode to a replay that encodes back to the same bytes, or
// be refused with one line; never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/lib/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  const auto r = cb::decodeReplay(bytes, error);
  if (!r) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  // Accepted: what it says is what it holds (no field read loosely).
  if (cb::encodeReplay(*r) != bytes) std::abort();
  return 0;
}
