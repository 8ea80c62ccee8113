// Rate us, more games and the promotion tile on the shipped menu scene, with
// the desktop's opener replaced by a recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/StoreLinks.h"
#include "menu/UtmLink.h"
#include "platform/core/Config.h"
#include "platform/ui/Image.h"
#include "platform/web/UrlOpener.h"
#include "tests/menu/MenuFixture.h"

namespace cb::test {
namespace {

// Taps through the rating popup and the more-games panel while a recorder stands in for the
// browser, so each test can compare the exact addresses that would have been opened. The store
// settings are replaced before the menu opens, which makes those addresses predictable. Many
// checks turn on the wait given to tap(): a short one shows that nothing has opened yet, a longer
// one that the page followed. The last tests leave the scene alone and check which store settings
// and addresses are accepted.
constexpr const char* kPopup = "Canvas/RateUsPopUp";
constexpr const char* kBox = "Canvas/RateUsPopUp/Box";
constexpr const char* kMore = "Canvas/MoreGamesPanel";

class StoreTest : public MenuTest {
 protected:
  StoreTest() {
    GameConfig c = gameConfig();
    c.storeWeb = "https://store.test";
    c.storeApp = "https://store.test/details";
    c.storeAppId = "com.test.citybus";
    c.storeDeveloperId = "Test.Maker";
    setGameConfig(c);
    // The lambda keeps `this`, so it must not outlive the fixture; the destructor takes it out
    // again. Returning true reports the page as opened.
    web::setUrlLauncher([this](const std::string& u) {
      opened.push_back(u);
      return true;
    });
  }
  ~StoreTest() override { web::setUrlLauncher({}); }
  // Counts by sprite name, so a star is lit only while its image is exactly "star_on".
  int litStars() {
    int n = 0;
    for (int k = 0; k < 5; ++k)
      n += at(std::string(kBox) + "/Star" + std::to_string(k))->GetComponent<Image>()->sprite == "star_on";
    return n;
  }
  void star(int k) { tap(std::string(kBox) + "/Star" + std::to_string(k), 0.05); }
  std::string tileSprite() { return at(std::string(kMore) + "/Featured/Icon")->GetComponent<Image>()->sprite; }
  UtmLink& tile() { return *at(std::string(kMore) + "/Featured")->GetComponent<UtmLink>(); }

  // Every launched address in order, so back() is the latest and size() the number of launches.
  std::vector<std::string> opened;
};

struct Rating {
  int star;       // tapped, 0-based
  int lit;        // stars lit afterwards
  bool toStore;   // the rate button opens the store page
};
class RateUs : public StoreTest, public ::testing::WithParamInterface<Rating> {};

// The line runs between three and four stars: tapping star 2 lights three and opens nothing,
// tapping star 3 lights four and opens the page.
TEST_P(RateUs, OnlyFourOrFiveStarsOpenTheStorePage) {
  openMenu();
  tap("Canvas/HomePanel/RateUs");
  ASSERT_TRUE(shown(kPopup));
  EXPECT_EQ(litStars(), 0);
  star(GetParam().star);
  EXPECT_EQ(litStars(), GetParam().lit);
  tap(std::string(kBox) + "/Rate", 0.25);
  EXPECT_TRUE(opened.empty()) << "the page opens 0.3 s after the tap, not at once";
  // 0.25 s have passed since the tap; this brings it to 0.85 s, well past the 0.3 s delay.
  advance(0.6);
  if (GetParam().toStore) {
    // Comparing the whole list also proves that the page was opened exactly once.
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.test/details?id=com.test.citybus"});
  } else {
    EXPECT_TRUE(opened.empty());
  }
  EXPECT_FALSE(shown(kPopup)) << "the rate button always closes the popup";
  EXPECT_TRUE(shown("Canvas/HomePanel"));
}
INSTANTIATE_TEST_SUITE_P(Stars, RateUs,
                         ::testing::Values(Rating{0, 1, false}, Rating{2, 3, false}, Rating{3, 4, true},
                                           Rating{4, 5, true}));

TEST_F(StoreTest, ALaterStarResetsTheRowAndReopeningStartsUnrated) {
  openMenu();
  tap("Canvas/HomePanel/RateUs");
  star(4);
  // Going from five stars down to two must both darken stars 2 to 4 and lower the rating that the
  // rate button uses.
  star(1);
  EXPECT_EQ(litStars(), 2) << "only stars 0 to 1 stay lit";
  tap(std::string(kBox) + "/Rate", 0.6);
  EXPECT_TRUE(opened.empty()) << "two stars after five do not go to the store";

  tap("Canvas/HomePanel/RateUs");
  star(3);
  tap(std::string(kBox) + "/Later", 0.6);
  EXPECT_FALSE(shown(kPopup));
  EXPECT_TRUE(opened.empty()) << "later never opens the store";
  // Rates without touching a star, so a page opening here could only come from the four stars
  // given before Later.
  tap("Canvas/HomePanel/RateUs");
  EXPECT_EQ(litStars(), 0);
  tap(std::string(kBox) + "/Rate", 0.6);
  EXPECT_TRUE(opened.empty()) << "the four stars of the last opening are forgotten";
}

TEST_F(StoreTest, ADoubleTapOnRateOpensThePageOnce) {
  openMenu();
  tap("Canvas/HomePanel/RateUs");
  star(4);
  tap(std::string(kBox) + "/Rate", 0.05);
  // The second tap falls 0.05 s after the first, while the page is still waiting out its 0.3 s. By
  // 0.65 s a second launch would have been recorded.
  tap(std::string(kBox) + "/Rate", 0.6);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(StoreTest, TheTileShowsEachPromotedGameInTurnEveryThreeSeconds) {
  openMenu();
  tap("Canvas/HomePanel/MoreGames");
  ASSERT_TRUE(shown(kMore));
  ASSERT_EQ(tile().Info.size(), 3u);
  std::vector<std::string> seen;
  for (int k = 0; k < 5; ++k) {
    // Three games over five turns wrap around: 0, 1, 2, 0, 1. The tile is left on info[1], which
    // the taps below rely on.
    advance(3.0);
    seen.push_back(tileSprite());
  }
  const auto& info = tile().Info;
  EXPECT_EQ(seen, (std::vector<std::string>{info[0].gameIcon, info[1].gameIcon, info[2].gameIcon, info[0].gameIcon,
                                            info[1].gameIcon}));
  EXPECT_NE(info[0].gameIcon, info[1].gameIcon);

  // The tap opens the pictured game's web page with this game as the referrer.
  tap(std::string(kMore) + "/Featured", 0.1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://store.test/store/apps/details?id=" + info[1].link +
                           "&referrer=utm_source=com.test.citybus");

  // Hidden and shown again: the turn goes on where it was, and until the next
  // change a tap opens the game still pictured.
  tap(std::string(kMore) + "/Back", 0.5);
  EXPECT_FALSE(shown(kMore));
  tap("Canvas/HomePanel/MoreGames");
  EXPECT_EQ(tileSprite(), info[1].gameIcon);
  tap(std::string(kMore) + "/Featured", 0.1);
  // Both searches have to land on the same spot, which ties the match to the first id= in the
  // address. The closing "&" keeps a longer identifier that merely starts with this link from
  // passing.
  EXPECT_EQ(opened.back().find("id=" + info[1].link + "&"), opened.back().find("id="));
  advance(3.0);
  EXPECT_EQ(tileSprite(), info[2].gameIcon);
}

TEST_F(StoreTest, MoreGamesOpensTheDeveloperPageHalfASecondAfterTheTap) {
  openMenu();
  tap("Canvas/HomePanel/MoreGames");
  EXPECT_FALSE(shown("Canvas/HomePanel"));
  // Looks at 0.3 s and again at 0.7 s, on either side of the half-second delay.
  tap(std::string(kMore) + "/AllGames", 0.3);
  EXPECT_TRUE(opened.empty());
  advance(0.4);
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.test/store/apps/dev?id=Test.Maker"});
  tap(std::string(kMore) + "/RateStore", 0.1);
  // This button builds the page from storeWeb, unlike the popup's rate button, which uses
  // storeApp.
  EXPECT_EQ(opened.back(), "https://store.test/store/apps/details?id=com.test.citybus");
  tap(std::string(kMore) + "/Back");
  EXPECT_TRUE(shown("Canvas/HomePanel"));
  EXPECT_FALSE(shown(kMore));
}

TEST_F(StoreTest, APromotedIdentifierCannotChangeTheAddress) {
  openMenu();
  tap("Canvas/HomePanel/MoreGames");
  // Replaces the identifier that the next tap will use. Its own "&", "=", ";", space and newline
  // must come out as %26, %3D, %3B, %20 and %0A, so the text stays inside the id value and the
  // real referrer still follows; "-" and "~" pass unchanged.
  tile().currlink = "x;rm -rf ~&referrer=evil\n";
  tap(std::string(kMore) + "/Featured", 0.1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://store.test/store/apps/details?id=x%3Brm%20-rf%20~%26referrer%3Devil%0A"
                       "&referrer=utm_source=com.test.citybus");
}

TEST_F(StoreTest, AStoreAddressThatIsNotAWebPageOpensNothing) {
  // Two addresses have the wrong scheme. The third begins with https but holds an escape
  // character, so the scheme alone is not enough.
  for (const char* web : {"file:///etc/passwd", "javascript:alert(1)", "https://store.test/\x1b[2J"}) {
    GameConfig c = gameConfig();
    c.storeWeb = web;  // past the option's own check, as a hand-edited build might be
    setGameConfig(c);
    EXPECT_FALSE(store::open(store::developerPage())) << web;
  }
  // The refusal must come before the launcher, not from it: the recorder accepts whatever reaches
  // it.
  EXPECT_TRUE(opened.empty());
}

struct Option {
  const char* key;
  const char* value;
  bool accepted;
};
class StoreOptions : public ::testing::TestWithParam<Option> {};

TEST_P(StoreOptions, OnlyWebAddressesAndPlainIdentifiersAreTaken) {
  GameConfig c;
  // setConfigValue() answers with an empty string when it takes the value, so empty must match
  // accepted.
  EXPECT_EQ(setConfigValue(c, GetParam().key, GetParam().value).empty(), GetParam().accepted)
      << GetParam().key << " = " << GetParam().value;
}
// The refusals cover a foreign scheme, a space in an address, "&" or ";" in an identifier, and an
// empty identifier. Dots, digits, "_" and "-" are allowed.
INSTANTIATE_TEST_SUITE_P(Values, StoreOptions, ::testing::Values(
    Option{"store.web", "https://play.example.org", true}, Option{"store.web", "file:///tmp", false},
    Option{"store.web", "https://a b", false}, Option{"store.app", "market://details", false},
    Option{"store.app", "http://store.example/details", true}, Option{"store.appId", "com.example.bus_2", true},
    Option{"store.appId", "com.x&referrer=y", false}, Option{"store.appId", "", false},
    Option{"store.developerId", "Maker;reboot", false}, Option{"store.developerId", "Maker-Games", true}));

}  // namespace
}  // namespace cb::test
