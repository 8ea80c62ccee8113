// The daily reward calendar on the shipped menu scene, dated by a real HTTP
// server on 127.0.0.1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "menu/ClaimRewardScript.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "tests/support/LoopbackConfig.h"
#include "platform/store/Prefs.h"
#include "platform/store/SqliteStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/web/HttpClient.h"
#include "session/SavedKeys.h"
#include "tests/menu/MenuFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace cb::test {
namespace {

constexpr const char* kPanel = "Canvas/DailyRewardPanel";
constexpr const char* kWednesday = "Wed, 07 Jan 2026 10:00:00 GMT";  // week 1 of 2026
enum Look { Claim, Claimed, Missed, Locked };
constexpr int kRewards[] = {100, 150, 200, 250, 300, 400, 500};

class DailyReward : public MenuTest {
 protected:
  DailyReward() {
    GameConfig c = gameConfig();
    c.dailyRewardUrl = server.url();
    setGameConfig(c);
  }
  ~DailyReward() override {
    setGameConfig(loopbackConfig());
    ClaimRewardScript::connectTimeoutMs = 5000;
    ClaimRewardScript::totalTimeoutMs = 10000;
  }
  bool on(const std::string& path) {
    GameObject* g = at(path);
    return g && g->activeSelf();
  }

  ClaimRewardScript& script() {
    ClaimRewardScript* s = ClaimRewardScript::instance.get();
    EXPECT_TRUE(s);
    return *s;
  }
  std::string day(int k, const char* part = "") {
    return std::string(kPanel) + "/Box/Day" + std::to_string(k) + (*part ? "/" : "") + part;
  }
  std::string reward(int k) { return at(day(k, "Reward"))->GetComponent<Text>()->text; }
  std::optional<Look> look(int k) {
    std::optional<Look> found;
    int n = 0;
    for (auto [part, l] : {std::pair{"Claim", Claim}, {"Claimed", Claimed}, {"Missed", Missed}, {"Locked", Locked}})
      if (on(day(k, part))) found = l, ++n;
    return n == 1 ? found : std::nullopt;  // exactly one look at a time
  }
  // Frames until every fetch has answered and its routine has run (bounded:
  // 5 s of real time for the loopback server).
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      frames(1);
      if (web::inFlight() == 0 && MainThread::pending() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frames(3);
  }
  void openAndSettle() {
    openMenu();
    settle();
  }
  void openPanel() {
    tap("Canvas/HomePanel/Daily", 0.05);
    settle();
    advance(0.3);
  }
  void claim(int k) {
    auto* b = at(day(k, "Claim"))->GetComponent<Button>();
    ASSERT_TRUE(shown(day(k, "Claim"))) << "day " << k << " has no claim button";
    b->Press();
    frames(1);
  }
  void expectWeek(int today, int claimedMask) {
    for (int k = 0; k < 7; ++k) {
      const Look want = (claimedMask >> k) & 1 ? Claimed : k < today ? Missed : k == today ? Claim : Locked;
      EXPECT_EQ(look(k), want) << "day " << k;
      const std::string text = want == Claimed ? "CLAIMED" : want == Missed ? "MISSED" : std::to_string(kRewards[k]);
      EXPECT_EQ(reward(k), text) << "day " << k;
    }
  }

  LocalHttpServer server;
};

struct Format {
  const char* name;
  const char* date;
  int today;
};
class DailyRewardFormats : public DailyReward, public ::testing::WithParamInterface<Format> {};

TEST_P(DailyRewardFormats, FirstRunMissesTheEarlierDaysAndOffersToday) {
  server.answerWithDate(GetParam().date);
  openAndSettle();
  EXPECT_EQ(script().dayNum, GetParam().today);
  EXPECT_EQ(script().weekNumber, 1);
  expectWeek(GetParam().today, 0);
  EXPECT_FALSE(shown(std::string(kPanel) + "/NoConnection"));
}
INSTANTIATE_TEST_SUITE_P(HttpDates, DailyRewardFormats, ::testing::Values(
    Format{"ImfFixdate", kWednesday, 2},
    Format{"Rfc850", "Wednesday, 07-Jan-26 10:00:00 GMT", 2},
    Format{"Asctime", "Wed Jan  7 10:00:00 2026", 2},
    // Late Sunday in GMT: still Sunday of week 1, whatever the machine's zone.
    Format{"SundayNearMidnight", "Sun, 11 Jan 2026 23:59:59 GMT", 6}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DailyReward, ClaimingWednesdayPaysOnceAndShowsClaimed) {
  Prefs::SetInt(keys::Coins, 1000);
  server.answerWithDate(kWednesday);
  openAndSettle();
  openPanel();
  claim(2);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 1200);
  EXPECT_EQ(Prefs::GetInt(keys::Day(2)), 1);
  EXPECT_EQ(Prefs::GetInt(keys::Week), 1);
  EXPECT_EQ(reward(2), "CLAIMED");
  const Color c = at(day(2, "Reward"))->GetComponent<Text>()->color;
  EXPECT_EQ(c, (Color{0x2B / 255.f, 0x28 / 255.f, 0, 1}));
  EXPECT_EQ(at("Canvas/TopBar/Coins/Amount")->GetComponent<Text>()->text, "1200");
  expectWeek(2, 1 << 2);

  // A second tap on the same frame, a direct call and a stale index pay nothing.
  for (int k : {2, 2, 3, 1}) script().ClaimReward(k);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 1200);

  // Reopened the same day: claimed, no claim button.
  tap(std::string(kPanel) + "/Box/Close");
  openPanel();
  expectWeek(2, 1 << 2);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 1200);
}

TEST_F(DailyReward, AClaimSurvivesARestartOfTheMenu) {
  server.answerWithDate(kWednesday);
  openAndSettle();
  openPanel();
  claim(2);
  const int coins = Prefs::GetInt(keys::Coins);
  openAndSettle();  // the menu again, the same saved settings
  openPanel();
  expectWeek(2, 1 << 2);
  EXPECT_FALSE(shown(day(2, "Claim")));
  EXPECT_EQ(Prefs::GetInt(keys::Coins), coins);
}

TEST_F(DailyReward, AClaimKilledRightAfterItsSaveIsPaidExactlyOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One path for the test and its re-run child (which has another process id).
  const auto file = std::filesystem::temp_directory_path() / "citybus-daily-kill-test" / "settings.db";
  std::filesystem::remove_all(file.parent_path());
  server.answerWithDate(kWednesday);
  EXPECT_EXIT(
      {
        bool armed = false;
        SqliteStoreOptions o;
        o.onWritePoint = [&armed](std::string_view point) {
          if (armed && point == "committed") ::_exit(7);  // killed as the claim's save lands
        };
        auto store = SqliteStore::open(file, nullptr, o);
        if (!store) ::_exit(1);
        Prefs::install(store.get());
        openAndSettle();
        openPanel();
        armed = true;
        claim(2);
        ::_exit(2);  // the claim never saved
      },
      ::testing::ExitedWithCode(7), "");
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt(keys::Coins), 200);
  EXPECT_EQ(store->getInt(keys::Day(2)), 1);
  EXPECT_EQ(store->getInt(keys::Week), 1);
  Prefs::install(store.get());
  openAndSettle();
  openPanel();
  expectWeek(2, 1 << 2);
  script().ClaimReward(2);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 200);
  Prefs::install(nullptr);
  store.reset();
  std::filesystem::remove_all(file.parent_path());
}

struct Later {
  const char* name;
  const char* date;
  int today;
  int claimedMask;  // after the Wednesday claim of week 1
};
class DailyRewardLater : public DailyReward, public ::testing::WithParamInterface<Later> {};

TEST_P(DailyRewardLater, ResetsOnlyWhenTheWeekNumberChanges) {
  server.answerWithDate(kWednesday);
  openAndSettle();
  openPanel();
  claim(2);
  tap(std::string(kPanel) + "/Box/Close");
  server.answerWithDate(GetParam().date);
  openPanel();
  expectWeek(GetParam().today, GetParam().claimedMask);
  EXPECT_EQ(Prefs::GetInt(keys::Day(2)), GetParam().claimedMask ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Dates, DailyRewardLater, ::testing::Values(
    Later{"SameWeekFriday", "Fri, 09 Jan 2026 08:00:00 GMT", 4, 1 << 2},
    Later{"NextMonday", "Mon, 12 Jan 2026 00:00:01 GMT", 0, 0},
    Later{"SundayBeforeTheFirstMonday", "Sun, 04 Jan 2026 12:00:00 GMT", 6, 0},
    // Week 1 of 2027 has the same number: the year is not kept, nothing resets.
    Later{"SameWeekNumberAYearLater", "Wed, 06 Jan 2027 10:00:00 GMT", 2, 1 << 2}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DailyReward, NoConnectionShowsThePanelAndKeepsTheLooks) {
  server.answerWithDate(kWednesday);
  openAndSettle();
  openPanel();
  claim(2);
  tap(std::string(kPanel) + "/Box/Close");
  {
    std::string closed;
    { LocalHttpServer gone; closed = gone.url(); }
    GameConfig c = gameConfig();
    c.dailyRewardUrl = closed;
    setGameConfig(c);
  }
  openPanel();
  EXPECT_TRUE(shown(std::string(kPanel) + "/NoConnection"));
  EXPECT_FALSE(shown(std::string(kPanel) + "/Loading"));
  expectWeek(2, 1 << 2);
  tap(std::string(kPanel) + "/NoConnection/Box/Ok");
  EXPECT_FALSE(shown(std::string(kPanel) + "/NoConnection"));
}

TEST_F(DailyReward, NoConnectionOnTheFirstRunKeepsTheSceneLooksAndPaysNothing) {
  server.closeAtOnce();
  openAndSettle();
  openPanel();
  EXPECT_TRUE(shown(std::string(kPanel) + "/NoConnection"));
  for (int k = 0; k < 7; ++k) EXPECT_EQ(look(k), Locked) << "day " << k;
  script().ClaimReward(0);  // dayNum's default is Monday; no date, no pay
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 0);
}

struct BadDate {
  const char* header;  // "" sends no date header at all
  const char* logged;  // what the warning says of it
};

class DailyRewardBadDate : public DailyReward, public ::testing::WithParamInterface<BadDate> {};

TEST_P(DailyRewardBadDate, KeepsTheLooksWithoutTheNoConnectionPanel) {
  server.answerWithDate(kWednesday);
  openAndSettle();
  openPanel();
  claim(2);
  tap(std::string(kPanel) + "/Box/Close");
  server.answerWithDate(GetParam().header);
  LogCapture log;
  openPanel();
  EXPECT_FALSE(shown(std::string(kPanel) + "/NoConnection"));
  EXPECT_FALSE(shown(std::string(kPanel) + "/Loading"));
  expectWeek(2, 1 << 2);
  EXPECT_EQ(Prefs::GetInt(keys::Day(2)), 1);
  const std::string line = std::string("daily reward: the answer's date header is ") + GetParam().logged +
                           "; the calendar keeps its looks";
  EXPECT_TRUE(log.contains(line)) << line;
}
INSTANTIATE_TEST_SUITE_P(Headers, DailyRewardBadDate, ::testing::Values(
    BadDate{"", "missing"}, BadDate{"garbage", "'garbage'"},
    BadDate{"Mon, 07 Jan 2026 10:00:00 GMT", "'Mon, 07 Jan 2026 10:00:00 GMT'"},
    BadDate{"Wed, 07 Jan 2026 10:00:00", "'Wed, 07 Jan 2026 10:00:00'"},
    BadDate{"Wed, 31 Feb 2026 10:00:00 GMT", "'Wed, 31 Feb 2026 10:00:00 GMT'"}));

TEST_F(DailyReward, ASilentServerTimesOutWhileFramesRunOn) {
  server.silent();
  ClaimRewardScript::connectTimeoutMs = 300;
  ClaimRewardScript::totalTimeoutMs = 300;
  openMenu();
  tap("Canvas/HomePanel/Daily", 0.05);
  EXPECT_TRUE(on(std::string(kPanel) + "/Loading"));
  // Frames go on while the request waits: each step returns although the
  // server holds the answer back.
  frames(10);
  EXPECT_GT(web::inFlight(), 0u);
  EXPECT_TRUE(shown(std::string(kPanel) + "/Loading"));
  settle();
  EXPECT_TRUE(shown(std::string(kPanel) + "/NoConnection"));
  EXPECT_FALSE(shown(std::string(kPanel) + "/Loading"));
}

// A server that fails in each way a real one can, after a Wednesday claim:
// no frame waits for it (frames keep running while the fetch is out), the
// fetch ends within the calendar's own timeouts, what the server pushes stays
// bounded, and the calendar keeps its looks and its claim.
struct Fault {
  const char* name;
  void (*setUp)(LocalHttpServer&, std::string& url);
  bool noConnection;  ///< the no-connection panel comes up (false: the answer dates the calendar again)
  bool lasts;         ///< the fetch waits for the server (timeout) rather than failing at once
};
class DailyRewardFault : public DailyReward, public ::testing::WithParamInterface<Fault> {};

TEST_P(DailyRewardFault, RunsFramesOnAndKeepsTheLooks) {
  const Fault& f = GetParam();
  server.answerWithDate(kWednesday);
  openAndSettle();
  openPanel();
  claim(2);
  tap(std::string(kPanel) + "/Box/Close");
  ClaimRewardScript::connectTimeoutMs = 300;
  ClaimRewardScript::totalTimeoutMs = 700;
  std::string url = server.url();
  f.setUp(server, url);
  GameConfig c = gameConfig();
  c.dailyRewardUrl = url;
  setGameConfig(c);

  const int64_t frame0 = engine->clock().frameCount;
  tap("Canvas/HomePanel/Daily", 0.05);
  int framesWhileOut = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (web::inFlight() > 0 && std::chrono::steady_clock::now() < until) {
    frames(1);
    ++framesWhileOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(web::inFlight(), 0u) << "the fetch outlived its timeouts";
  if (f.lasts) {
    EXPECT_GE(framesWhileOut, 20) << "frames stopped while the server held the answer";
  }
  settle();
  advance(0.3);
  EXPECT_GT(engine->clock().frameCount, frame0);
  EXPECT_EQ(shown(std::string(kPanel) + "/NoConnection"), f.noConnection);
  EXPECT_FALSE(shown(std::string(kPanel) + "/Loading"));
  expectWeek(2, 1 << 2);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), kRewards[2]) << "paid once, before the fault";
  EXPECT_LT(server.bytesSent(), size_t(32) << 20) << "the client read past its caps";
}
INSTANTIATE_TEST_SUITE_P(Server, DailyRewardFault, ::testing::Values(
    Fault{"Refused", [](LocalHttpServer&, std::string& url) {
      LocalHttpServer gone;
      url = gone.url();  // closed again when this returns
    }, true, false},
    Fault{"Reset", [](LocalHttpServer& s, std::string&) { s.resetAfterRequest(); }, true, false},
    Fault{"OneByteASecond", [](LocalHttpServer& s, std::string&) {
      s.trickle(std::string("HTTP/1.1 200 OK\r\nDate: ") + kWednesday + "\r\nContent-Length: 0\r\n\r\n");
    }, true, true},
    Fault{"EndlessHeaders", [](LocalHttpServer& s, std::string&) { s.endlessHeaders(); }, true, false},
    // Only the headers are read: the date comes through, the body is never fetched.
    Fault{"HundredMegabyteBody", [](LocalHttpServer& s, std::string&) {
      s.hugeBody(kWednesday, size_t(100) << 20);
    }, false, false},
    Fault{"GarbageDate", [](LocalHttpServer& s, std::string&) { s.answerWithDate("Wed, 99 Foo 20x6 25:61:61 GMT"); },
          false, false}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace cb::test
