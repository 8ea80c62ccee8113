#pragma once
// The local analytics SDK: an asynchronous dependency check that reports a
// status to a continuation on a worker thread, a default app instance, and
// events written as JSON lines to a file:
//   {"time": 12.5, "name": "LevelStart_0", "params": {"level": 0}}
// "time" is the game's real clock in seconds since start.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cb::analytics {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* statusName(DependencyStatus s);
/// "available", "unavailable-missing", ... as the settings spell them; false if unknown.
bool parseStatus(const std::string& text, DependencyStatus& out);

// The SDK's standard level events and their level parameter.
inline constexpr const char* kEventLevelStart = "level_start";
inline constexpr const char* kEventLevelEnd = "level_end";
inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kParameterLevel = "level";

struct Parameter {
  std::string name;
  int64_t value = 0;
};

/// The events file inside the game's data folder.
inline constexpr std::string_view kAnalyticsFileName = "analytics.jsonl";

struct AnalyticsSettings {
  std::filesystem::path eventsFile;  ///< empty: events are counted but not written
  DependencyStatus status = DependencyStatus::Available;  ///< what the check reports
  std::string startError;  ///< non-empty: starting the check throws with this text
  bool holdChecks = false; ///< tests: checks wait for releaseChecks()
};

/// `base` with CITYBUS_ANALYTICS_STATUS (a status name) and CITYBUS_ANALYTICS_FILE applied.
AnalyticsSettings analyticsSettingsFromEnvironment(AnalyticsSettings base = {});

/// Logging failed (no app yet, an empty name, the file cannot be written).
struct AnalyticsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class App {
 public:
  const std::string& name() const { return name_; }
  explicit App(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

class Analytics {
 public:
  /// A fresh SDK state: the app is gone, pending checks are released and
  /// joined, the events file is (re)opened lazily.
  static void configure(const AnalyticsSettings& settings);
  static void shutdown();

  /// Starts the check on a worker thread; `then` receives the status there.
  /// Throws AnalyticsError when the settings say starting fails.
  static void CheckDependenciesAsync(std::function<void(DependencyStatus)> then);
  /// The default app, created on first call. Thread-safe.
  static App& DefaultApp();
  static bool hasDefaultApp();

  /// Throws AnalyticsError (see above).
  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const std::vector<Parameter>& params);
  static int64_t eventsLogged();

  /// Tests: lets held checks run.
  static void releaseChecks();
  /// Waits (bounded) until every started check has run its continuation.
  static bool waitForChecks(std::chrono::milliseconds timeout);
};

}  // namespace cb::analytics
