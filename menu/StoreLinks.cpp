/*
 * Builds store addresses from the configured options and hands them to the desktop's opener.
 * Identifiers are percent-encoded on the way in, and open checks an address before anything is
 * launched.
 */
#include "menu/StoreLinks.h"

#include <spdlog/spdlog.h>

#include "platform/core/Config.h"
#include "platform/web/UrlOpener.h"

namespace cb::store {
namespace {

// Lets the web address be configured with or without a trailing slash, so joining a path to it
// does not double the slash.
std::string trimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

const std::string& appIdentifier() { return gameConfig().storeAppId; }

std::string percentEncode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 from going negative in the two table lookups; a space,
  // 0x20, becomes %20.
  for (unsigned char c : s) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string appDetails(std::string_view id) { return gameConfig().storeApp + "?id=" + percentEncode(id); }

std::string webDetails(std::string_view id, std::string_view referrer) {
  std::string url = trimSlash(gameConfig().storeWeb) + "/store/apps/details?id=" + percentEncode(id);
  // The referrer is added as it stands, so the caller must have encoded it already.
  if (!referrer.empty()) url += "&referrer=" + std::string(referrer);
  return url;
}

std::string developerPage() {
  return trimSlash(gameConfig().storeWeb) + "/store/apps/dev?id=" + percentEncode(gameConfig().storeDeveloperId);
}

// True means only that the opener started, not that a page was shown.
bool open(const std::string& url) {
  if (!web::isSafeWebUrl(url)) {
    spdlog::warn("store: not opening {} (only plain http and https addresses open)", quoteText(url, 200));
    return false;
  }
  if (!web::openUrl(url)) {
    spdlog::warn("store: the desktop's opener did not start for {}", url);
    return false;
  }
  spdlog::info("store: opened {}", url);
  return true;
}

}  // namespace cb::store
