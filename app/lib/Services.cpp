/*
 * Brings up what a run needs in a fixed order: data folder, lock, log, settings store, then random
 * seed, ads and analytics. Prefs points at the store owned by the returned Services, which must
 * therefore outlive the code that reads settings. During the run, tick() retries changes the store
 * still holds, and saveNotice() reports them.
 */
#include "app/lib/Services.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <system_error>

#include "app/lib/RemoteLinkRun.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/core/Config.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/DataDir.h"
#include "platform/store/Prefs.h"

namespace cb {

Services::~Services() {
  // Another store may have been installed since, and it is left in place. The members go after
  // this body in reverse order, store before lock, so the folder stays locked until the store is
  // closed.
  if (Prefs::installed() == store.get()) Prefs::install(nullptr);
  ads::MobileAds::shutdown();  // joins the ad network's worker thread
  analytics::Analytics::shutdown();
}

void Services::tick(int64_t frame) {
  // Runs at frames 0, 60, 120 and so on, and does nothing when no change is waiting.
  if (frame % 60 == 0 && store->pendingChanges() > 0) store->retryPending();
}

std::string Services::saveNotice() {
  if (storeReport.status == OpenStatus::FellBackToMemory)
    return storeReport.playingOnCopy
               ? fmt::format("Playing on a copy of your save: {}. Progress made now will not be saved.",
                             storeReport.reason)
               : fmt::format("Progress is not being saved: {}.", storeReport.reason);
  if (const size_t n = store->pendingChanges())
    return fmt::format("{} change(s) not saved yet: the settings file cannot be written right now. The game "
                       "keeps them and keeps trying.",
                       n);
  return {};
}

std::unique_ptr<Services> startServices(const AppOptions& opt, std::string* why) {
  auto s = std::make_unique<Services>();
  s->dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
  setActiveDataDir(s->dataDir);
  std::error_code ec;
  std::filesystem::create_directories(s->dataDir, ec);
  // Before the log is touched: the other copy's log is its own.
  std::string busy;
  s->lock = DataDirLock::acquire(s->dataDir, busy);
  if (!s->lock) {
    if (why) *why = busy;
    return nullptr;
  }
  // The log is given an empty path when the folder could not be made. The error is reported after
  // this call, once logging is set up.
  setupLogging(ec ? std::filesystem::path{} : s->dataDir / "citybus.log", opt.verbose);
  if (ec)
    spdlog::error("data folder {} cannot be made ({}); progress this run will not be saved",
                  s->dataDir.string(), ec.message());
  s->store = openSettingsOrFallback(s->dataDir / std::string(kSettingsFileName), &s->storeReport);
  Prefs::install(s->store.get());
  Random::seed(opt.seed);
  applyRemoteLinkConfig(gameConfig());
  ads::MobileAds::configure(opt.ads);
  analytics::AnalyticsSettings an = opt.analytics;
  if (an.eventsFile.empty()) an.eventsFile = s->dataDir / std::string(analytics::kAnalyticsFileName);
  analytics::Analytics::configure(an);
  return s;
}

}  // namespace cb
