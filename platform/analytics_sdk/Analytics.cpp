/*
 * Simulates an analytics SDK around one process-wide State whose members are guarded by a single
 * mutex. A dependency check runs on its own worker thread, waits until checks are released, and
 * then calls its continuation with the configured status. Events are accepted once the default app
 * exists; they are counted and, if a file is set, appended as JSON lines. Reconfiguring and
 * shutting down both join the workers first, so no continuation outlives the state it was started
 * under.
 */
#include "platform/analytics_sdk/Analytics.h"

#include <spdlog/spdlog.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/Time.h"

namespace cb::analytics {
namespace {

struct State {
  std::mutex mu;
  std::condition_variable cv;
  AnalyticsSettings settings;
  bool released = false;  // held checks may run
  int running = 0;        // checks whose continuation has not finished
  std::vector<std::thread> workers;
  std::unique_ptr<App> app;
  std::ofstream out;
  bool outOpen = false;
  int64_t logged = 0;
};

State& state() {
  static State s;
  return s;
}

// Must not be called from a check's continuation, since a thread cannot join itself.
void joinWorkers() {
  State& s = state();
  std::vector<std::thread> ws;
  {
    std::lock_guard lock(s.mu);
    s.released = true;  // nothing may stay held past a reset
    // The threads are moved out so that they can be joined without the mutex; a worker needs it to
    // wake and to lower running, and joining under the lock would deadlock.
    ws = std::move(s.workers);
    s.workers.clear();
  }
  s.cv.notify_all();
  for (auto& w : ws)
    if (w.joinable()) w.join();
}

// Serves both directions, name to status and back. A status without a row here would print as
// "unknown" and could not be parsed.
constexpr struct {
  DependencyStatus status;
  const char* name;
} kStatusNames[] = {
    {DependencyStatus::Available, "available"},
    {DependencyStatus::UnavailableDisabled, "unavailable-disabled"},
    {DependencyStatus::UnavailableInvalid, "unavailable-invalid"},
    {DependencyStatus::UnavailableMissing, "unavailable-missing"},
    {DependencyStatus::UnavailablePermission, "unavailable-permission"},
    {DependencyStatus::UnavailableUpdateRequired, "unavailable-update-required"},
    {DependencyStatus::UnavailableUpdating, "unavailable-updating"},
    {DependencyStatus::UnavailableOther, "unavailable-other"},
};

}  // namespace

const char* statusName(DependencyStatus st) {
  for (auto& e : kStatusNames)
    if (e.status == st) return e.name;
  return "unknown";
}

// Leaves out untouched when the text matches no name; the environment reader relies on this to
// keep and report the base status.
bool parseStatus(const std::string& text, DependencyStatus& out) {
  for (auto& e : kStatusNames)
    if (text == e.name) {
      out = e.status;
      return true;
    }
  return false;
}

AnalyticsSettings analyticsSettingsFromEnvironment(AnalyticsSettings base) {
  if (const char* v = std::getenv("CITYBUS_ANALYTICS_STATUS"); v && *v)
    if (!parseStatus(v, base.status))
      spdlog::warn("analytics: CITYBUS_ANALYTICS_STATUS='{}' is not a status; keeping {}", v,
                   statusName(base.status));
  if (const char* v = std::getenv("CITYBUS_ANALYTICS_FILE"); v && *v) base.eventsFile = v;
  return base;
}

void Analytics::configure(const AnalyticsSettings& settings) {
  // Comes before the lock, because joinWorkers takes the same mutex and the finishing workers need
  // it as well.
  joinWorkers();
  State& s = state();
  std::lock_guard lock(s.mu);
  s.settings = settings;
  // joinWorkers has just set this to true, so holding has to be established again for the new
  // settings.
  s.released = !settings.holdChecks;
  s.running = 0;
  s.app.reset();
  if (s.outOpen) s.out.close();
  s.outOpen = false;
  s.logged = 0;
}

// The app, the settings and the event count survive this; configure is what clears them.
void Analytics::shutdown() {
  joinWorkers();
  State& s = state();
  std::lock_guard lock(s.mu);
  if (s.outOpen) s.out.close();
  s.outOpen = false;
}

void Analytics::CheckDependenciesAsync(std::function<void(DependencyStatus)> then) {
  State& s = state();
  std::lock_guard lock(s.mu);
  // Thrown before the count goes up or a thread exists, so a failed start leaves nothing to wait
  // for.
  if (!s.settings.startError.empty()) throw AnalyticsError(s.settings.startError);
  // The status is fixed when the check starts, even if the check is then held for a while.
  const DependencyStatus result = s.settings.status;
  ++s.running;
  s.workers.emplace_back([then = std::move(then), result] {
    State& st = state();
    {
      std::unique_lock l(st.mu);
      st.cv.wait(l, [&] { return st.released; });
    }
    // An exception leaving a thread's function would end the process, and running would not be
    // lowered either.
    try {
      if (then) then(result);
    } catch (const std::exception& e) {
      spdlog::error("analytics: dependency continuation failed: {}", e.what());
    }
    {
      std::lock_guard l(st.mu);
      --st.running;
    }
    // Wakes waitForChecks, which shares this condition variable with the held workers.
    st.cv.notify_all();
  });
}

App& Analytics::DefaultApp() {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (!s.app) s.app = std::make_unique<App>("[DEFAULT]");
  return *s.app;
}

bool Analytics::hasDefaultApp() {
  State& s = state();
  std::lock_guard lock(s.mu);
  return s.app != nullptr;
}

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& params) {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (!s.app) throw AnalyticsError("analytics: no default app; was the dependency check done?");
  if (name.empty()) throw AnalyticsError("analytics: an event needs a name");
  // Counted before the file is touched, so an event whose write fails is still included in
  // eventsLogged.
  ++s.logged;
  if (s.settings.eventsFile.empty()) return;
  if (!s.outOpen) {
    // Append mode keeps the lines of earlier runs, and the file stays open until configure or
    // shutdown.
    s.out.open(s.settings.eventsFile, std::ios::app);
    if (!s.out) throw AnalyticsError("analytics: cannot write " + s.settings.eventsFile.string());
    s.outOpen = true;
  }
  nlohmann::json line = {{"time", Time::realtimeSinceStartup()}, {"name", name}};
  nlohmann::json p = nlohmann::json::object();
  // Two parameters with the same name give one entry holding the later value.
  for (auto& e : params) p[e.name] = e.value;
  line["params"] = std::move(p);
  s.out << line.dump() << '\n';
  s.out.flush();  // a crash later in the run keeps what was reported
  if (!s.out) throw AnalyticsError("analytics: writing " + s.settings.eventsFile.string() + " failed");
}

int64_t Analytics::eventsLogged() {
  State& s = state();
  std::lock_guard lock(s.mu);
  return s.logged;
}

void Analytics::releaseChecks() {
  State& s = state();
  {
    std::lock_guard lock(s.mu);
    s.released = true;
  }
  s.cv.notify_all();
}

bool Analytics::waitForChecks(std::chrono::milliseconds timeout) {
  State& s = state();
  std::unique_lock lock(s.mu);
  // Gives false if the time runs out first, as it does while checks are held; with no check
  // running it returns true at once.
  return s.cv.wait_for(lock, timeout, [&] { return s.running == 0; });
}

}  // namespace cb::analytics
