#pragma once
// Opens a web address in the desktop's browser (xdg-open, started directly:
// no shell ever reads the address). Only http and https addresses with a host
// are opened, and never one carrying spaces, control characters or quotes.
//
//   if (!cb::web::openUrl("https://example.com/app?id=1")) showNotice();
#include <functional>
#include <string>
#include <string_view>

namespace cb::web {

/// Whether `url` may be handed to the browser.
bool isSafeWebUrl(std::string_view url);

/// Starts the opener for a safe `url` and returns at once (the browser is
/// not waited for); false when refused or not started.
bool openUrl(std::string_view url);

/// Replaces the opener (tests); an empty function restores xdg-open.
void setUrlLauncher(std::function<bool(const std::string&)> launcher);

}  // namespace cb::web
