#pragma once
// The route gameplay's static state that a level resets, reached without
// depending on the route library. The route folder installs the real port
// when it registers; without it a do-nothing port answers.
namespace cb {

class RoutePort {
 public:
  virtual ~RoutePort() = default;
  /// RedColScript.voilationCount = 0.
  virtual void resetViolations() {}
  /// BusStop.pickUp = `pickUp`.
  virtual void setPickUp(bool /*pickUp*/) {}
  /// EventBusStop.pickUp = `pickUp`.
  virtual void setEventPickUp(bool /*pickUp*/) {}

  /// The installed port, or the do-nothing one.
  static RoutePort& get();
  /// Installs `port` (not owned; it must outlive its use); null puts the
  /// do-nothing port back.
  static void install(RoutePort* port);
};

}  // namespace cb
