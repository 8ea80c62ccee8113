// The controller's analytics: the readiness check and the five reports. Every
// report is dropped, never queued, while isTesting is set or before the
// analytics SDK said it is ready.
#include <spdlog/spdlog.h>

#include "ads/GoogleAdMobController.h"
#include "platform/analytics_sdk/Analytics.h"

namespace cb {

void GoogleAdMobController::BeginAnalytics() {
  analyticsBegun_ = true;
  try {
    analytics::Analytics::CheckDependenciesAsync([](analytics::DependencyStatus status) {
      // The SDK's worker thread: it only writes the flag (and creates the app).
      if (status != analytics::DependencyStatus::Available) {
        isFirebase = false;
        spdlog::error("Could not resolve all analytics dependencies: {}",
                      analytics::statusName(status));
        return;
      }
      analytics::Analytics::DefaultApp();
      isFirebase = true;
    });
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
}

void GoogleAdMobController::CustomEvent(const std::string& event_) {
  if (isTesting || !isFirebase) return;
  try {
    analytics::Analytics::LogEvent(event_);
  } catch (const std::exception&) {
    // Custom events fail silently.
  }
}

void GoogleAdMobController::LevelEvent(const std::string& event_, int value) {
  if (isTesting || !isFirebase) return;
  try {
    analytics::Analytics::LogEvent(event_, {{"level_no", value}});
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
}

namespace {
void levelReport(const char* event, int levelNo) {
  try {
    analytics::Analytics::LogEvent(event, {{analytics::kParameterLevel, levelNo}});
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
}
}  // namespace

void GoogleAdMobController::LevelStart(int levelNo) {
  if (isTesting || !isFirebase) return;
  levelReport(analytics::kEventLevelStart, levelNo);
}

void GoogleAdMobController::LevelEnd(int levelNo) {
  if (isTesting || !isFirebase) return;
  levelReport(analytics::kEventLevelEnd, levelNo);
}

void GoogleAdMobController::LevelUp(int levelNo) {
  if (isTesting || !isFirebase) return;
  levelReport(analytics::kEventLevelUp, levelNo);
}

}  // namespace cb
