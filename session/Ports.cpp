/*
 * Holds one slot per port type; get() answers with the installed port or the slot's own do-nothing
 * one, so callers need no null check.
 */
#include "session/AdsPort.h"
#include "session/RoutePort.h"

namespace cb {
namespace {

template <class Port>
struct Slot {
  Port none;  ///< the do-nothing port
  Port* installed = nullptr;
  Port& get() { return installed ? *installed : none; }
};

// Built on first use, so install() works even during another file's static initialisation.
Slot<AdsPort>& adsSlot() {
  static Slot<AdsPort> s;
  return s;
}

Slot<RoutePort>& routeSlot() {
  static Slot<RoutePort> s;
  return s;
}

}  // namespace

AdsPort& AdsPort::get() { return adsSlot().get(); }
void AdsPort::install(AdsPort* port) { adsSlot().installed = port; }

RoutePort& RoutePort::get() { return routeSlot().get(); }
void RoutePort::install(RoutePort* port) { routeSlot().installed = port; }

}  // namespace cb
