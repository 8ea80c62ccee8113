// Where the game looks for its saves, from the environment it starts in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/store/DataDir.h"

namespace cb {
namespace {

// Sets or unsets a variable for one test and puts it back afterwards.
class EnvVar {
public:
  // Keeps the caller's pointer without copying the text, so the name must outlive the object, as
  // the string literals below do.
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied before the variable changes, since setenv may invalidate what getenv returned. An
    // empty old_ tells the destructor to unset the variable again.
    if (const char* old = std::getenv(name)) old_ = old;
    // An empty string is still a value: "" leaves the variable set but empty, and only nullopt
    // unsets it.
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the variable back a second time, whenever it happened to be destroyed.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

struct DirCase {
  std::string name;
  std::optional<std::string> xdgDataHome, home;  // nullopt: unset
  std::string want;
};

class DataDirTest : public ::testing::TestWithParam<DirCase> {};

TEST_P(DataDirTest, FollowsTheEnvironment) {
  const DirCase& c = GetParam();
  // Named locals, so both settings last through the two checks below and are undone in reverse
  // order.
  EnvVar xdg("XDG_DATA_HOME", c.xdgDataHome);
  EnvVar home("HOME", c.home);
  EXPECT_EQ(defaultDataDir(), std::filesystem::path(c.want));
  EXPECT_EQ(defaultSettingsPath(), std::filesystem::path(c.want) / "settings.db");
}

// "rel/data" isn't absolute, so that case expects the folder under HOME, just as for an unset or
// empty XDG_DATA_HOME.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataDirTest,
    ::testing::Values(
        DirCase{"XdgFirst", "/data/xdg", "/home/ann", "/data/xdg/citybus"},
        DirCase{"HomeWhenXdgUnset", std::nullopt, "/home/ann", "/home/ann/.local/share/citybus"},
        DirCase{"HomeWhenXdgEmpty", "", "/home/ann", "/home/ann/.local/share/citybus"},
        DirCase{"HomeWhenXdgRelative", "rel/data", "/home/ann", "/home/ann/.local/share/citybus"},
        DirCase{"XdgWithoutHome", "/data/xdg", std::nullopt, "/data/xdg/citybus"},
        DirCase{"WorkingFolderWhenNeither", std::nullopt, std::nullopt, "./citybus-data"},
        DirCase{"WorkingFolderWhenHomeEmpty", std::nullopt, "", "./citybus-data"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace cb
