// Which addresses reach the desktop's opener.
#include <gtest/gtest.h>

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
