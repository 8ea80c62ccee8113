// Timed routines and delayed calls against the game clock.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Its routines log each step they reach, so a test can tell from the log how far one has run.
class Runner : public Component {
 public:
  std::vector<std::string> log;
  Routine Steps(bool realtime) {
    log.push_back("begin@" + std::to_string(Time::frameCount()));
    if (realtime)
      co_await WaitRealtime(1.0f);
    else
      co_await Wait(1.0f);
    log.push_back("after-wait");
    co_await NextFrame();
    log.push_back("next-frame");
  }
  Routine Inner() {
    log.push_back("inner-start");
    co_await Wait(0.5f);
    log.push_back("inner-end");
  }
  Routine Outer() {
    log.push_back("outer-start");
    // The inner routine starts here without a StartCoroutine of its own, and this one goes on only
    // once it has ended.
    co_await Inner();
    log.push_back("outer-end");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};

class Routines : public EngineTest {
 protected:
  // The one frame run here brings the frame count to 1, which is why the tests expect "begin@1".
  Routines() {
    registerProbe();
    go = GameObject::Create("runner");
    runner = go->AddComponent<Runner>();
    frames(1);  // t = 0
  }
  GameObject* go;
  Runner* runner;
  using Lines = std::vector<std::string>;
};

// The body runs inside StartCoroutine up to its first co_await, so the line is there before
// another frame has run.
TEST_F(Routines, RunToFirstWaitAtOnce) {
  runner->StartCoroutine(runner->Steps(false));
  EXPECT_EQ(runner->log, (Lines{"begin@1"}));
}

struct ClockCase {
  bool realtime;
  float timeScale;
  bool resumesWithinOneSecond;
};

class RoutineClock : public Routines, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(RoutineClock, ScaledWaitsFreezeAtScaleZeroRealWaitsDoNot) {
  const ClockCase c = GetParam();
  Time::setTimeScale(c.timeScale);
  runner->StartCoroutine(runner->Steps(c.realtime));
  // 0.98 s falls short of the 1 s wait and the further 0.04 s makes 1.02 s, just past it. At scale
  // 0.5 that is only 0.51 s of game time, so the scaled wait is still pending.
  advance(0.98);
  EXPECT_EQ(runner->log.size(), 1u);
  advance(0.04);
  // At least two lines, not exactly two: the advance may also run the frame that gets past
  // NextFrame.
  EXPECT_EQ(runner->log.size() >= 2, c.resumesWithinOneSecond);
  if (c.resumesWithinOneSecond) {
    frames(1);
    EXPECT_EQ(runner->log.back(), "next-frame");
  }
}

INSTANTIATE_TEST_SUITE_P(Clock, RoutineClock,
                         ::testing::Values(ClockCase{false, 1.f, true}, ClockCase{true, 1.f, true},
                                           ClockCase{false, 0.f, false},
                                           ClockCase{true, 0.f, true},
                                           ClockCase{false, 0.5f, false}));

TEST_F(Routines, NestedRoutineRunsToItsEndInsideTheOuterOne) {
  runner->StartCoroutine(runner->Outer());
  EXPECT_EQ(runner->log, (Lines{"outer-start", "inner-start"}));
  // Past the inner wait of 0.5 s. The outer routine has no wait left after that, so both end and
  // the count drops to 0.
  advance(0.6);
  EXPECT_EQ(runner->log, (Lines{"outer-start", "inner-start", "inner-end", "outer-end"}));
  EXPECT_EQ(engine->routines().count(), 0u);
}

TEST_F(Routines, DeactivationAndDestroyEndRoutinesStopEndsOne) {
  RoutineHandle a = runner->StartCoroutine(runner->Steps(false));
  EXPECT_TRUE(engine->routines().running(a));
  go->SetActive(false);
  // The object is made active again so that a routine that was merely paused would resume in the
  // next two seconds and show up in the log.
  go->SetActive(true);
  advance(2.0);
  EXPECT_EQ(runner->log, (Lines{"begin@1"}));  // never resumed

  runner->log.clear();
  RoutineHandle b = runner->StartCoroutine(runner->Steps(false));
  runner->StopCoroutine(b);
  advance(2.0);
  EXPECT_EQ(runner->log.size(), 1u);

  runner->StartCoroutine(runner->Steps(true));
  Destroy(go);
  // The runner goes with its object, so its log can't be read after this; the engine's count of
  // routines is checked instead.
  advance(2.0);
  EXPECT_EQ(engine->routines().count(), 0u);
}

TEST_F(Routines, CannotStartOnInactiveObject) {
  LogCapture log;
  go->SetActive(false);
  EXPECT_FALSE(runner->StartCoroutine(runner->Steps(false)));
  // An empty log shows that calling Steps only makes the routine: its body does not begin until a
  // start is accepted.
  EXPECT_TRUE(runner->log.empty());
  EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(Routines, AnErrorEndsOnlyThatRoutineAndIsLogged) {
  LogCapture log;
  // The failing routine throws on the next frame, while the second is still in its 1 s wait, so
  // the second has to outlive the error to reach "next-frame".
  runner->StartCoroutine(runner->Throws());
  runner->StartCoroutine(runner->Steps(false));
  advance(1.2);
  EXPECT_TRUE(log.contains("boom"));
  EXPECT_EQ(runner->log.back(), "next-frame");
}

TEST_F(Routines, DelayedCallsSurviveDeactivationButNotDestruction) {
  Probe* p = go->AddComponent<Probe>();
  p->label = "p";
  frames(1);
  // Drops the lines from adding and starting the probe, so only what follows is compared.
  journal().clear();
  p->Invoke("Ping", 1.0f);
  go->SetActive(false);
  advance(1.1);
  EXPECT_EQ(journal().lines, (Lines{"p.OnDisable", "p.Ping"}));

  journal().clear();
  p->Invoke("Ping", 1.0f);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  DestroyImmediate(p);
  advance(1.1);
  // There is no OnDisable line because the object was already inactive, and no Ping because the
  // pending call went with the probe.
  EXPECT_EQ(journal().lines, (Lines{"p.OnDestroy"}));
}

TEST_F(Routines, RepeatingCallsRunUntilCancelledAndFreezeWithTheClock) {
  Probe* p = go->AddComponent<Probe>();
  p->label = "p";
  frames(1);
  journal().clear();
  p->InvokeRepeating("Ping", 0.5f, 0.25f);
  advance(1.01);  // 0.5, 0.75 and 1.0 s after the call
  EXPECT_EQ(journal().lines.size(), 3u);
  Time::setTimeScale(0.f);
  // With the clock running, this second would have brought four more calls at 0.25 s apart.
  advance(1.0);
  EXPECT_EQ(journal().lines.size(), 3u);
  Time::setTimeScale(1.f);
  p->CancelInvoke("Ping");
  advance(1.0);
  EXPECT_EQ(journal().lines.size(), 3u);
  EXPECT_FALSE(p->IsInvoking());
}

TEST_F(Routines, InvokeOfUnknownOperationIsRefusedAtOnce) {
  LogCapture log;
  Probe* p = go->AddComponent<Probe>();
  // The misspelling is deliberate: it matches none of the names given in Probe::describe, so
  // nothing is queued and the log names it.
  p->Invoke("Pnig", 0.1f);
  EXPECT_FALSE(p->IsInvoking());
  EXPECT_TRUE(log.contains("Pnig"));
}

}  // namespace
}  // namespace cb::test
