// Which addresses reach the desktop's opener.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <string>
#include <vector>

#include "platform/web/UrlOpener.h"

namespace cb::web {
namespace {

struct Case {
  const char* url;
  bool opens;
};
class UrlOpener : public ::testing::TestWithParam<Case> {
 protected:
  ~UrlOpener() override { setUrlLauncher({}); }
};

TEST_P(UrlOpener, OpensOnlyPlainWebAddresses) {
  std::vector<std::string> launched;
  setUrlLauncher([&](const std::string& u) { launched.push_back(u); return true; });
  EXPECT_EQ(openUrl(GetParam().url), GetParam().opens) << GetParam().url;
  EXPECT_EQ(launched.size(), GetParam().opens ? 1u : 0u);
  if (GetParam().opens) {
    EXPECT_EQ(launched[0], GetParam().url);  // one argument, as given: no shell reads it
  }
}
INSTANTIATE_TEST_SUITE_P(Addresses, UrlOpener, ::testing::Values(
    Case{"https://example.com/store/apps/details?id=com.example.bus&referrer=utm_source%3Dmenu", true},
    Case{"http://example.com", true},
    Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"ftp://example.com/", false},
    Case{"https://", false}, Case{"https://user@evil.example/", false},
    Case{"https://example.com/$(rm -rf ~)", false}, Case{"https://example.com/;reboot", true},
    Case{"https://example.com/a b", false}, Case{"https://example.com/\nsecond", false},
    Case{"https://example.com/\x1b[31m", false}, Case{"https://example.com/'quoted'", false},
    Case{"https://example.com/`id`", false}, Case{"-https://example.com", false}, Case{"", false}));

}  // namespace
}  // namespace cb::web

namespace cb::web {
namespace {

// The real opener path: a stand-in xdg-open first on PATH writes down the
// arguments it got and then stays until the test lets it go, as a text
// browser would. openUrl must hand over the address as one argument and
// return without waiting for it.
TEST(UrlOpenerSpawn, StartsTheOpenerWithTheAddressAsItsOnlyArgumentAndDoesNotWait) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("citybus-opener-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path script = dir / "xdg-open";
  {
    std::ofstream f(script);
    f << "#!/bin/sh\n"
         "printf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "args.tmp").string() << "\"\n"
         "mv \"" << (dir / "args.tmp").string() << "\" \"" << (dir / "args").string() << "\"\n"
         "n=0; while [ ! -e \"" << (dir / "go").string() << "\" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done\n"
         "[ -e \"" << (dir / "go").string() << "\" ] || touch \"" << (dir / "waited").string() << "\"\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

  const std::string url = "https://example.com/a;reboot&x=$(id)|y";
  const bool started = openUrl(url);
  std::ofstream(dir / "go").put('1');  // only now may the opener end
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);
  std::string count, arg;
  for (int i = 0; i < 200 && !fs::exists(dir / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::ifstream in(dir / "args");
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  // A blocking openUrl would have returned only after the opener gave up waiting.
  EXPECT_FALSE(fs::exists(dir / "waited")) << "openUrl waited for the opener to finish";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cb::web
