// The parking rules on a small level with real physics contacts: chances,
// respawns, coins, the finish, the cut-scene and its skip, and the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "parking/CameraMirrorOn.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/AdsPort.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "tests/parking/ParkingFixture.h"

namespace cb::test {
namespace {

TEST_F(ParkingTest, TheSameHurdleTwiceCostsOneChance) {
  build();
  touch(hurdles[0]);
  touch(hurdles[0]);
  EXPECT_EQ(ppm->reSpawn, 2);
  EXPECT_EQ(ppm->hurdleColCount_, 1);
  EXPECT_TRUE(hurdles[0]->GetComponent<Animator>()->enabled());
  EXPECT_TRUE(hurdles[0]->child(0)->activeSelf()) << "the hit effect shows";
  EXPECT_EQ(ppm->reSpawntxt->text, "2");
  EXPECT_TRUE(chances->activeSelf());
  EXPECT_EQ(ppm->LeftChancesTxt->text, "Chances Left : 2");
  advance(1.6);
  EXPECT_FALSE(chances->activeSelf()) << "the notice goes after 1.5 s";
}

struct ChanceCase {
  int hurdles;       // distinct hurdles touched, one after another
  int chances;       // reSpawn after them
  bool respawning;   // the bus is held 1.6 s after the last one
};

class ChancesTest : public ParkingTest, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(ChancesTest, ChancesFallAndTheThirdHurdleRespawns) {
  const ChanceCase c = GetParam();
  build();
  for (int i = 0; i < c.hurdles; ++i) touch(hurdles[static_cast<size_t>(i)]);
  EXPECT_EQ(ppm->reSpawn, c.chances);
  EXPECT_EQ(ppm->reSpawntxt->text, std::to_string(c.chances));
  advance(1.6);
  EXPECT_EQ(body->isKinematic(), c.respawning);
  EXPECT_EQ(respawnPanel->activeSelf(), c.respawning);
}

INSTANTIATE_TEST_SUITE_P(Hurdles, ChancesTest,
                         ::testing::Values(ChanceCase{1, 2, false}, ChanceCase{2, 1, false},
                                           ChanceCase{3, 0, true}));

TEST_F(ParkingTest, RespawnHoldsTheBusThenPutsItBackAtTheStart) {
  build(2);
  for (int i = 0; i < 2; ++i) touch(hurdles[static_cast<size_t>(i)]);
  const double hit = now() + 0.02;  // the contact comes with the next step
  touch(hurdles[2]);
  advance(hit + 1.45 - now());
  EXPECT_FALSE(body->isKinematic()) << "nothing happens in the first 1.5 s";
  advance(hit + 1.6 - now());
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(respawnPanel->activeSelf());
  EXPECT_EQ(ppm->hurdleColCount_, 2);
  bus->transform().setPosition({5, 0, 5});
  advance(hit + 4.45 - now());
  EXPECT_TRUE(body->isKinematic()) << "held for 3 s";
  advance(hit + 4.6 - now());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(respawnPanel->activeSelf());
  const Vec3 p = bus->transform().position();
  EXPECT_NEAR(p.x, starts[2]->transform().position().x, 0.3) << "back at level 2's start";
  EXPECT_NEAR(p.z, 0, 0.3);
  EXPECT_EQ(ppm->reSpawn, 0);
}

TEST_F(ParkingTest, AFourthHurdleRespawnsAgainAndChancesStayAtZero) {
  build();
  for (int i = 0; i < 3; ++i) touch(hurdles[static_cast<size_t>(i)]);
  advance(5);
  ASSERT_FALSE(body->isKinematic());
  touch(hurdles[1]);  // knocked over already: the count held at 2 stays
  EXPECT_EQ(ppm->hurdleColCount_, 2);
  advance(1.6);
  EXPECT_FALSE(body->isKinematic());
  touch(hurdles[3]);
  EXPECT_EQ(ppm->reSpawn, 0);
  advance(1.6);
  EXPECT_TRUE(body->isKinematic()) << "a fourth hurdle respawns again";
  EXPECT_TRUE(respawnPanel->activeSelf());
}

TEST_F(ParkingTest, AKnockedHurdleWhileThreeAreCountedStartsAnotherRespawn) {
  build();
  for (int i = 0; i < 2; ++i) touch(hurdles[static_cast<size_t>(i)]);
  const double third = now() + 0.02;
  touch(hurdles[2]);
  advance(third + 0.5 - now());
  touch(hurdles[0]);  // knocked over, while the count is still 3
  EXPECT_EQ(ppm->reSpawn, 0);
  advance(third + 4.7 - now());
  ASSERT_FALSE(body->isKinematic()) << "the first respawn is over";
  bus->transform().setPosition({5, 0, 5});
  advance(third + 5.1 - now());
  EXPECT_NEAR(bus->transform().position().x, starts[0]->transform().position().x, 0.3)
      << "the second respawn puts the bus back again";
  EXPECT_EQ(ppm->hurdleColCount_, 2);
}

TEST_F(ParkingTest, ACoinIsTakenAndNotPaid) {
  build();
  touch(coin);
  EXPECT_FALSE(coin->activeSelf());
  EXPECT_EQ(playing(), "coin");
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 0);
}

TEST_F(ParkingTest, TheFinishHoldsTheBusAndASecondEntryDoesNothing) {
  build();
  enterFinish();
  EXPECT_TRUE(ppm->isFinished);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(cutScene->activeSelf());
  EXPECT_FALSE(gc->gameObjs.screenControls->activeSelf());
  leaveFinish();
  enterFinish();
  advance(20);
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 100) << "level 0's reward once";
  EXPECT_EQ(Prefs::GetInt(keys::PLevel(1)), 1);
}

// A course finished in its last seconds: the timer stops in the bay, so the
// cut-scene ends in the level's completion, not in a failure; the proximity
// picture is not left over the cut-scene.
TEST_F(ParkingTest, TheTimerStopsInTheBayAndTheProximityViewGoes) {
  build();
  gc->isTime = true;
  gc->timer_ = 5.f;
  GameManager::Instance().isTime = true;
  bus->transform().setPosition(hurdles[0]->transform().position() - Vec3(0, 0, 6));
  frames(3);
  ASSERT_TRUE(mirror->activeSelf());
  enterFinish();
  EXPECT_FALSE(mirror->activeSelf());
  EXPECT_FALSE(mirrorView->activeSelf());
  const float left = gc->timer_;
  advance(20);
  EXPECT_FLOAT_EQ(gc->timer_, left) << "no time counted after the finish";
  EXPECT_EQ(Prefs::GetInt(keys::PLevel(1)), 1) << "completed";
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 100);
}

struct BayCase {
  float dz;       // bus centre's offset from the bay centre along the bay, units
  bool finishes;  // the whole bus (half length 3) lies inside the bay (half length 4)
};

class BayTest : public ParkingTest, public ::testing::WithParamInterface<BayCase> {};

TEST_P(BayTest, OnlyAWholeBusInsideTheBayFinishes) {
  build();
  bus->transform().setPosition(finish->transform().position() + Vec3(0, 0, GetParam().dz));
  frames(3);
  EXPECT_EQ(ppm->isFinished, GetParam().finishes);
  EXPECT_EQ(body->isKinematic(), GetParam().finishes);
}

INSTANTIATE_TEST_SUITE_P(Positions, BayTest,
                         ::testing::Values(BayCase{0.f, true}, BayCase{-0.9f, true}, BayCase{-1.5f, false},
                                           BayCase{-5.f, false}));

TEST_F(ParkingTest, TheConfettiAndTheCutSceneShotsFollowTheirTimes) {
  build();
  enterFinish();
  const double t0 = now();
  advance(1.02);
  EXPECT_TRUE(confetti->activeSelf());
  EXPECT_FALSE(rccCamera->activeSelf()) << "the second shot replaces the chase camera";
  EXPECT_TRUE(cutScene->child(1)->activeSelf());
  EXPECT_FALSE(confetti->child(1)->activeSelf());
  advance(t0 + 1.95 - now());
  EXPECT_TRUE(confetti->child(1)->activeSelf());
}

struct SkipCase {
  double skipAt;        // seconds after the finish; below 0: no skip
  double completeAfter; // when the level is completed
};

class SkipTest : public ParkingTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, TheLevelCompletesOnceAtTheRightTime) {
  const SkipCase c = GetParam();
  build();
  enterFinish();
  const double t0 = now();
  // Nothing to pause or time in the cut-scene: its bars show alone.
  advance(0.1);
  EXPECT_FALSE(pauseBtn->activeSelf());
  EXPECT_FALSE(timerPanel->activeSelf());
  if (c.skipAt >= 0) {
    advance(t0 + c.skipAt - now());
    EXPECT_FALSE(gc->finished());
    ppm->GameCompleteBtn();
    EXPECT_TRUE(gc->finished()) << "the skip completes at once";
    EXPECT_FALSE(cutScene->activeSelf());
    EXPECT_TRUE(rccCamera->activeSelf());
    ppm->GameCompleteBtn();
  } else {
    advance(t0 + c.completeAfter - 0.1 - now());
    EXPECT_FALSE(gc->finished());
    EXPECT_TRUE(cutScene->activeSelf());
    advance(t0 + c.completeAfter + 0.1 - now());
    EXPECT_TRUE(gc->finished());
    EXPECT_FALSE(cutScene->activeSelf());
  }
  EXPECT_TRUE(pauseBtn->activeSelf()) << "the HUD comes back with the result";
  EXPECT_TRUE(timerPanel->activeSelf());
  EXPECT_FALSE(idleHud->activeSelf()) << "what was hidden before stays hidden";
  advance(t0 + 20 - now());
  EXPECT_EQ(Prefs::GetInt(keys::Coins), 100) << "paid exactly once";
  EXPECT_FALSE(sound->loop) << "the celebration stops looping";
}

INSTANTIATE_TEST_SUITE_P(CutScene, SkipTest,
                         ::testing::Values(SkipCase{3, 3}, SkipCase{0.5, 0.5}, SkipCase{-1, 16}));

// The top-right banner keeps the cut-scene's rule for the HUD: it goes with
// the finish and is asked back when the cut-scene ends only if it showed
// before (the result then hides it as every result does).
class BannerPort final : public AdsPort {
 public:
  bool exists() const override { return true; }
  void ShowAds(AdsType type) override {
    calls.push_back(type);
    if (type == AdsType::showRTopBanner) shown = true;
    if (type == AdsType::hideRTopBanner) shown = false;
  }
  bool topRightBannerShown() const override { return shown; }
  bool shown = false;
  std::vector<AdsType> calls;
};

struct BannerCase {
  bool shownAtFinish;
  double skipAt;  // seconds after the finish; below 0: no skip
};

class CutSceneBannerTest : public ParkingTest, public ::testing::WithParamInterface<BannerCase> {
 protected:
  CutSceneBannerTest() { AdsPort::install(&port); }
  ~CutSceneBannerTest() override { AdsPort::install(nullptr); }
  BannerPort port;
};

TEST_P(CutSceneBannerTest, TheBannerLeavesWithTheHudAndComesBackOnlyIfItShowed) {
  const BannerCase c = GetParam();
  build();
  port.shown = c.shownAtFinish;
  port.calls.clear();
  enterFinish();
  const double t0 = now();
  advance(0.1);
  EXPECT_FALSE(port.shown) << "no banner over the cut-scene";
  advance(t0 + 8 - now());
  EXPECT_FALSE(port.shown) << "nor in its second shot";
  EXPECT_TRUE(cutScene->activeSelf());
  if (c.skipAt >= 0) {
    advance(t0 + c.skipAt - now());
    ppm->GameCompleteBtn();
  } else {
    advance(t0 + 16.1 - now());
  }
  ASSERT_TRUE(gc->finished());
  const auto count = [&](AdsType t) { return std::count(port.calls.begin(), port.calls.end(), t); };
  EXPECT_EQ(count(AdsType::showRTopBanner), c.shownAtFinish ? 1 : 0)
      << "asked back only when it had been showing";
  EXPECT_FALSE(port.shown) << "the result hides it";
}

INSTANTIATE_TEST_SUITE_P(CutScene, CutSceneBannerTest,
                         ::testing::Values(BannerCase{true, -1}, BannerCase{true, 9}, BannerCase{false, -1},
                                           BannerCase{false, 9}));

struct SoundCase {
  const char* event;
  bool soundOn;
  const char* heard;  // clip playing right after the event, "" silence
};

class SoundTest : public ParkingTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundTest, TheSoundSwitchSilencesOnlyTheEffects) {
  const SoundCase c = GetParam();
  build(0, c.soundOn);
  const std::string e = c.event;
  if (e == "hurdle") {
    touch(hurdles[0]);
  } else if (e == "coin") {
    touch(coin);
  } else if (e == "finish") {
    enterFinish();
    advance(1.05);
  } else if (e == "celebration") {
    enterFinish();
    advance(1.8);
    EXPECT_TRUE(sound->loop);
  } else if (e == "respawn") {
    for (int i = 0; i < 3; ++i) touch(hurdles[static_cast<size_t>(i)]);
    sound->Stop();
    advance(4.55);
  }
  EXPECT_EQ(playing(), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, SoundTest,
    ::testing::Values(SoundCase{"hurdle", true, "hurdle"}, SoundCase{"hurdle", false, ""},
                      SoundCase{"coin", true, "coin"}, SoundCase{"coin", false, ""},
                      SoundCase{"finish", true, "finish"}, SoundCase{"finish", false, ""},
                      SoundCase{"celebration", true, "celebration"}, SoundCase{"celebration", false, "celebration"},
                      SoundCase{"respawn", true, "respawn"}, SoundCase{"respawn", false, "respawn"}));

TEST_F(ParkingTest, TheProximityViewShowsWhileAHurdleIsNear) {
  build();
  const Vec3 at = bus->transform().position();
  bus->transform().setPosition(hurdles[0]->transform().position() - Vec3(0, 0, 6));
  frames(3);
  EXPECT_TRUE(mirror->activeSelf());
  EXPECT_TRUE(mirrorView->activeSelf());
  EXPECT_NEAR(mirror->transform().position().y, 3, 0.01) << "placed at the volume's child 0";
  bus->transform().setPosition(at);
  frames(3);
  EXPECT_FALSE(mirror->activeSelf());
  EXPECT_FALSE(mirrorView->activeSelf());
}

// The camera is not a child of the bus here: it still keeps to the mount
// while the bus moves past the hurdle.
TEST_F(ParkingTest, TheProximityCameraFollowsTheBusWhileTheHurdleIsNear) {
  build();
  const Vec3 cone = hurdles[0]->transform().position();
  bus->transform().setPosition(cone - Vec3(0, 0, 6.5f));
  frames(3);
  ASSERT_TRUE(mirror->activeSelf());
  for (const Vec3 step : {Vec3(0, 0, 1.f), Vec3(0.8f, 0, 0), Vec3(-1.6f, 0, 0.5f)}) {
    bus->transform().setPosition(bus->transform().position() + step);
    body->setVelocity({0, 0, 0});
    frames(2);
    ASSERT_TRUE(mirror->activeSelf()) << "the cone is still inside the volume";
    const Vec3 mount = proximity->child(0)->transform().position();
    const Vec3 cam = mirror->transform().position();
    EXPECT_NEAR(cam.x, mount.x, 0.01);
    EXPECT_NEAR(cam.z, mount.z, 0.01);
  }
}

// Cones stand close along a lane: one leaving the volume while the next is
// inside keeps the picture up; the last one leaving takes it down.
TEST_F(ParkingTest, TheProximityViewStaysUpUntilTheLastHurdleHasLeft) {
  build();
  const Vec3 cone = hurdles[0]->transform().position();
  hurdles[1]->transform().setPosition(cone + Vec3(0, 0, 3));
  bus->transform().setPosition(cone - Vec3(0, 0, 4.5f));  // the volume's centre 1.5 past the first cone
  frames(3);
  auto* view = proximity->GetComponent<CameraMirrorOn>();
  ASSERT_EQ(view->hurdlesNear(), 2u);
  bus->transform().setPosition(cone - Vec3(0, 0, 2.f));  // only the second cone inside now
  frames(3);
  EXPECT_EQ(view->hurdlesNear(), 1u);
  EXPECT_TRUE(mirror->activeSelf());
  EXPECT_TRUE(mirrorView->activeSelf());
  hurdles[1]->SetActive(false);  // switched off inside: it never reports leaving
  frames(2);
  EXPECT_EQ(view->hurdlesNear(), 0u);
  EXPECT_FALSE(mirror->activeSelf());
  EXPECT_FALSE(mirrorView->activeSelf());
}

}  // namespace
}  // namespace cb::test
