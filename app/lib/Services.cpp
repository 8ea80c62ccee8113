#include "app/lib/Services.h"

#include "app/lib/RemoteLinkRun.h"
#include "platform/core/Config.h"

#include <spdlog/spdlog.h>

#include <system_error>

#include "platform/ads_sdk/MobileAds.h"
#include "platform/analytics_sdk/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/DataDir.h"
#include "platform/store/Prefs.h"

namespace cb {

Services::~Services() {
  if (Prefs::installed() == store.get()) Prefs::install(nullptr);
  ads::MobileAds::shutdown();  // joins the ad network's worker thread
  analytics::Analytics::shutdown();
}

std::unique_ptr<Services> startServices(const AppOptions& opt) {
  auto s = std::make_unique<Services>();
  s->dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(s->dataDir, ec);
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
