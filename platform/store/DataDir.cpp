#include "platform/store/DataDir.h"

#include <cstdlib>

namespace cb {
namespace {

const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path defaultDataDir() {
  // A relative XDG_DATA_HOME would move with the working directory, so the
  // save would seem to vanish when the game is started from elsewhere.
  if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME")) {
    std::filesystem::path base(xdg);
    if (base.is_absolute()) return base / "citybus";
  }
  if (const char* home = nonEmptyEnv("HOME")) {
    return std::filesystem::path(home) / ".local" / "share" / "citybus";
  }
  return std::filesystem::path(".") / "citybus-data";
}

std::filesystem::path defaultSettingsPath() { return defaultDataDir() / kSettingsFileName; }

namespace {
std::filesystem::path& activeDir() {
  static std::filesystem::path dir;
  return dir;
}
}  // namespace

void setActiveDataDir(const std::filesystem::path& dir) { activeDir() = dir; }

std::filesystem::path activeDataDir() { return activeDir().empty() ? defaultDataDir() : activeDir(); }

}  // namespace cb
