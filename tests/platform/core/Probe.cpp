/*
 * Holds the single journal that all probes share and puts Probe's fields and methods in the type
 * registry under string names, which is how scene files and delayed calls reach them.
 */
#include "tests/platform/core/Probe.h"

#include "platform/core/Describe.h"

namespace cb::test {

Journal& journal() {
  static Journal j;
  return j;
}

void Probe::describe(TypeBuilder<Probe>& d) {
  d.field("label", &Probe::label, "name in the journal");
  d.field("count", &Probe::count, "");
  d.field("speed", &Probe::speed, "");
  d.field("other", &Probe::other, "");
  d.field("buddy", &Probe::buddy, "");
  d.field("numbers", &Probe::numbers, "");
  d.method("Ping", &Probe::Ping);
  d.method("Add", &Probe::Add);
  d.method("Say", &Probe::Say);
}

void registerProbe() {
  static bool done = false;
  // Fixtures call this again for each test in one process; the flag keeps it to a single add.
  if (!done) TypeRegistry::instance().add<Probe>("Probe");
  done = true;
}

}  // namespace cb::test
