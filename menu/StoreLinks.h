#pragma once
// The app store's addresses, built from the store options of config.json
// (store.web, store.app, store.appId, store.developerId), and the one way
// the menu opens them: through the desktop's opener, which takes only plain
// http(s) addresses. Identifiers from the scene are percent-encoded, so a
// promoted app's id can never add a query key or break out of the address.
#include <string>
#include <string_view>

namespace cb::store {

/// This game's identifier in the store.
const std::string& appIdentifier();
/// The store app's details page of `id`: <store.app>?id=<id>.
std::string appDetails(std::string_view id);
/// The store's web details page: <store.web>/store/apps/details?id=<id>, and
/// "&referrer=<referrer>" when one is given.
std::string webDetails(std::string_view id, std::string_view referrer = {});
/// The maker's developer page: <store.web>/store/apps/dev?id=<developer id>.
std::string developerPage();
/// `s` with every byte but letters, digits and "-._~" as %XX.
std::string percentEncode(std::string_view s);
/// Opens `url` with the desktop's opener; a refused or failed address is
/// logged and nothing opens.
bool open(const std::string& url);

}  // namespace cb::store
