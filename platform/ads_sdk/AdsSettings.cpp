/*
 * Builds the ad network's settings by laying environment variables over a base and then forcing
 * the numbers into range. The entry point asks env for a variable, passes its text to parseNumber
 * or parseFlag, and ends in sanitized. Text that cannot be read leaves the base value in place, so
 * one bad variable does not disturb the others.
 */
#include "platform/ads_sdk/AdsSettings.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace cb::ads {
namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so it causes no warning.
  return v && *v ? v : nullptr;
}

// Reads a number from the whole of `text`; logs and returns false otherwise.
template <class T>
bool parseNumber(const char* name, const char* text, T& out) {
  try {
    size_t used = 0;
    const std::string s(text);
    T v{};
    if constexpr (std::is_floating_point_v<T>)
      v = static_cast<T>(std::stod(s, &used));
    else
      v = static_cast<T>(std::stoull(s, &used));
    // Catches trailing text: for "0.5x" the conversion stops after 3 of 4 characters. As out is
    // assigned after this check, it keeps its old value.
    if (used != s.size()) throw std::invalid_argument(s);
    out = v;
    return true;
  } catch (const std::exception&) {
    spdlog::warn("ads: {}='{}' is not a number; keeping {}", name, text, out);
    return false;
  }
}

bool parseFlag(const char* name, const char* text, bool fallback) {
  const std::string s(text);
  if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
  if (s == "0" || s == "false" || s == "no" || s == "off") return false;
  spdlog::warn("ads: {}='{}' is not a yes/no value; keeping {}", name, text, fallback);
  return fallback;
}

}  // namespace

AdsSettings sanitized(AdsSettings s) {
  if (!(s.fillRate >= 0.f)) s.fillRate = 0.f;  // also catches NaN
  s.fillRate = std::min(s.fillRate, 1.f);
  if (!(s.latency >= 0.f)) s.latency = 0.f;
  if (!(s.initLatency >= 0.f)) s.initLatency = 0.f;
  return s;
}

AdsSettings adsSettingsFromEnvironment(AdsSettings s) {
  if (const char* v = env("CITYBUS_AD_FILL")) parseNumber("CITYBUS_AD_FILL", v, s.fillRate);
  if (const char* v = env("CITYBUS_AD_LATENCY")) parseNumber("CITYBUS_AD_LATENCY", v, s.latency);
  if (const char* v = env("CITYBUS_AD_SEED")) parseNumber("CITYBUS_AD_SEED", v, s.seed);
  if (const char* v = env("CITYBUS_ADS_OFF")) s.adsOff = parseFlag("CITYBUS_ADS_OFF", v, s.adsOff);
  if (const char* v = env("CITYBUS_ADS_TEST"))
    s.testMode = parseFlag("CITYBUS_ADS_TEST", v, s.testMode);
  // A readable fill of 1.7 gets through parsing and becomes 1 here.
  return sanitized(s);
}

}  // namespace cb::ads
