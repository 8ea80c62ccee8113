// Hook order and activation rules of components.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

class Lifecycle : public EngineTest {
 protected:
  Lifecycle() {
    registerProbe();
    journal().clear();
  }
  Probe* probe(GameObject* g, const std::string& label) {
    auto* p = g->AddComponent<Probe>();
    p->label = label;
    return p;
  }
  using Lines = std::vector<std::string>;
};

TEST_F(Lifecycle, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
  GameObject* g = GameObject::Create("g");
  Probe* p = g->AddComponent<Probe>();
  EXPECT_EQ(journal().lines, (Lines{"probe.Awake", "probe.OnEnable"}));
  EXPECT_EQ(p->updates, 0);
  frames(1);
  EXPECT_EQ(journal().lines, (Lines{"probe.Awake", "probe.OnEnable", "probe.Start"}));
  EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent);
  parent->SetActive(false);
  Probe* p = probe(child, "c");
  frames(3);
  EXPECT_TRUE(journal().lines.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(p->updates, 0);

  parent->SetActive(true);
  frames(1);
  EXPECT_EQ(journal().lines, (Lines{"c.Awake", "c.OnEnable", "c.Start"}));
}

TEST_F(Lifecycle, EveryActivationChangeTogglesEnableButAwakeAndStartOnce) {
  GameObject* g = GameObject::Create("g");
  probe(g, "p");
  frames(1);
  journal().clear();
  for (int i = 0; i < 2; ++i) {
    g->SetActive(false);
    g->SetActive(false);  // no change, no hook
    g->SetActive(true);
    frames(1);
  }
  EXPECT_EQ(journal().lines, (Lines{"p.OnDisable", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotStartedOrUpdated) {
  GameObject* g = GameObject::Create("g");
  g->SetActive(false);
  Probe* p = probe(g, "p");
  p->setEnabled(false);
  g->SetActive(true);
  frames(2);
  EXPECT_EQ(journal().lines, (Lines{"p.Awake"}));
  EXPECT_EQ(p->updates, 0);
  p->setEnabled(true);
  frames(1);
  EXPECT_EQ(journal().lines, (Lines{"p.Awake", "p.OnEnable", "p.Start"}));
  EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameAndCallsDisableThenDestroy) {
  GameObject* g = GameObject::Create("g");
  GameObject* kid = GameObject::Create("kid", g);
  probe(g, "g");
  probe(kid, "k");
  frames(1);
  journal().clear();
  Ref<GameObject> rg(g), rk(kid);
  Destroy(g);
  EXPECT_TRUE(rg);  // still there until the frame ends
  frames(1);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rk);
  EXPECT_EQ(journal().lines, (Lines{"g.OnDisable", "k.OnDisable", "k.OnDestroy", "g.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyWithDelayWaitsScaledTime) {
  GameObject* g = GameObject::Create("g");
  Ref<GameObject> r(g);
  Destroy(g, 1.0f);
  advance(0.9);
  EXPECT_TRUE(r);
  advance(0.2);
  EXPECT_FALSE(r);
}

TEST_F(Lifecycle, FindSkipsInactiveObjectsAndFollowsPaths) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject* panel = GameObject::Create("Panel", canvas);
  GameObject* button = GameObject::Create("Play", panel);
  button->tag = "ControlUI";
  EXPECT_EQ(GameObject::Find("Play"), button);
  EXPECT_EQ(GameObject::Find("Canvas/Panel/Play"), button);
  EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
  EXPECT_EQ(GameObject::FindWithTag("ControlUI"), button);
  EXPECT_EQ(canvas->transform().GetChild(0), &panel->transform());
  EXPECT_EQ(canvas->transform().GetChild(1), nullptr);
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Play"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("ControlUI"), nullptr);
  EXPECT_EQ(canvas->findChild("Panel/Play"), button);  // children are found inactive too
}

TEST_F(Lifecycle, ReparentingIntoInactiveParentDisables) {
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  GameObject* g = GameObject::Create("g");
  g->transform().setLocalPosition({1, 2, 3});
  off->transform().setLocalPosition({10, 0, 0});
  probe(g, "p");
  frames(1);
  journal().clear();
  g->transform().SetParent(&off->transform());
  EXPECT_EQ(journal().lines, (Lines{"p.OnDisable"}));
  EXPECT_NEAR(g->transform().position().x, 1.f, 1e-5f);  // world pose kept
  EXPECT_NEAR(g->transform().localPosition().x, -9.f, 1e-5f);
}

TEST_F(Lifecycle, SendMessageReachesEveryReceiverAndReportsMissingOnes) {
  LogCapture log;
  GameObject* g = GameObject::Create("g");
  Probe* a = probe(g, "a");
  Probe* b = probe(g, "b");
  EXPECT_EQ(g->SendMessage("Add", 2), 2);
  EXPECT_EQ(a->count, 2);
  EXPECT_EQ(b->count, 2);
  EXPECT_EQ(g->SendMessage("Nope", {}, false), 0);
  EXPECT_FALSE(log.contains("has no receiver"));
  EXPECT_EQ(g->SendMessage("Nope", {}, true), 0);
  EXPECT_TRUE(log.contains("SendMessage Nope has no receiver!"));
  EXPECT_EQ(g->SendMessage("Add", std::string("x")), 0);  // wrong argument type
  EXPECT_EQ(a->count, 2);
}

TEST_F(Lifecycle, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
  GameObject* g = GameObject::Create("g");
  Probe* p = probe(g, "p");
  frames(1);  // the first frame is at time 0
  advance(1.0, 0.01);
  EXPECT_EQ(p->fixedUpdates, 50);  // 0.02 s steps
  Time::setTimeScale(0.f);
  advance(1.0, 0.01);
  EXPECT_EQ(p->fixedUpdates, 50);
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);
  Time::setTimeScale(0.5f);
  advance(1.0, 0.01);
  EXPECT_EQ(p->fixedUpdates, 75);
}

// Finding by tag sees every change of a tag, of activity and of the world,
// and answers in the order a walk of the world meets the objects.
TEST_F(Lifecycle, FindByTagFollowsTagChangesAndKeepsWorldOrder) {
  GameObject* traffic = GameObject::Create("traffic");
  GameObject* second = GameObject::Create("second", traffic);
  GameObject* first = GameObject::Create("first");
  GameObject* inner = GameObject::Create("inner", second);
  for (GameObject* g : {traffic, second, first, inner}) g->tag = "TrafficCar";
  using Objects = std::vector<GameObject*>;
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("TrafficCar"), (Objects{traffic, second, inner, first}));
  EXPECT_EQ(GameObject::FindWithTag("TrafficCar"), traffic);

  traffic->tag = "Untagged";
  second->SetActive(false);  // hides inner too
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("TrafficCar"), (Objects{first}));
  second->SetActive(true);
  DestroyImmediate(first);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("TrafficCar"), (Objects{second, inner}));
  inner->tag = "Player";
  EXPECT_EQ(GameObject::FindWithTag("Player"), inner);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("TrafficCar"), (Objects{second}));
  auto detached = GameObject::CreateDetached("outside");
  detached->tag = "Player";  // not in the world: not found
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (Objects{inner}));
  EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
}

// Components that override some frame hooks and not others, one destroying
// another mid-pass and one added mid-pass: each hook still runs on exactly
// the components that override it, in the order they were added, frame
// after frame (the engine keeps a list per hook and drops the rest).
struct Logged : Component {
  std::string name;
  std::vector<std::string>* log = nullptr;
  void say(const char* hook) { log->push_back(name + "." + hook); }
};
struct UpdateOnly : Logged {
  std::function<void()> onUpdate;
  void Update() override {
    say("Update");
    if (onUpdate) onUpdate();
  }
};
struct LateAndFixed : Logged {
  void LateUpdate() override { say("LateUpdate"); }
  void FixedUpdate() override { say("FixedUpdate"); }
};
struct NoHooks : Logged {};

TEST_F(Lifecycle, FrameHooksReachTheirOverridersInOrderAcrossDestroysAndAdds) {
  std::vector<std::string> log;
  GameObject* g = GameObject::Create("g");
  auto add = [&](auto* c, const char* name) {
    c->name = name;
    c->log = &log;
    return c;
  };
  UpdateOnly* a = add(g->AddComponent<UpdateOnly>(), "a");
  add(g->AddComponent<NoHooks>(), "b");
  LateAndFixed* c = add(g->AddComponent<LateAndFixed>(), "c");
  add(g->AddComponent<NoHooks>(), "d");
  add(g->AddComponent<UpdateOnly>(), "e");
  frames(1);  // time 0: no fixed step
  frames(1, 0.02);
  EXPECT_EQ(log, (Lines{"a.Update", "e.Update", "c.LateUpdate", "c.FixedUpdate", "a.Update", "e.Update",
                        "c.LateUpdate"}));

  log.clear();
  a->onUpdate = [&] {
    DestroyImmediate(c);
    add(g->AddComponent<UpdateOnly>(), "f");  // joins from the next frame
    a->onUpdate = nullptr;
  };
  frames(1, 0.02);
  frames(1, 0.02);
  EXPECT_EQ(log, (Lines{"c.FixedUpdate", "a.Update", "e.Update", "a.Update", "e.Update", "f.Update"}));
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// The hook lists hold only the components that are live: one disabled (or
// on a deactivated object) leaves them and, enabled again, comes back at its
// own place in the update order. Mid-pass, one enabled ahead of the running
// component runs in this pass, one behind it from the next frame, and none
// runs twice in a pass however often it is switched.
TEST_F(Lifecycle, ComponentsEnabledAgainKeepTheirPlaceInTheUpdateOrder) {
  std::vector<std::string> log;
  GameObject* g = GameObject::Create("g");
  GameObject* other = GameObject::Create("other");
  std::vector<UpdateOnly*> c;
  for (const char* name : {"a", "b", "c", "d"}) {
    auto* u = (std::string(name) == "c" ? other : g)->AddComponent<UpdateOnly>();
    u->name = name;
    u->log = &log;
    c.push_back(u);
  }
  UpdateOnly *a = c[0], *b = c[1], *cc = c[2], *d = c[3];
  frames(1);
  EXPECT_EQ(log, (Lines{"a.Update", "b.Update", "c.Update", "d.Update"}));

  log.clear();
  b->setEnabled(false);
  d->setEnabled(false);
  frames(1);
  EXPECT_EQ(log, (Lines{"a.Update", "c.Update"}));

  log.clear();
  a->onUpdate = [&] { d->setEnabled(true); };  // ahead of the pass: runs now
  cc->onUpdate = [&] { b->setEnabled(true); };  // behind it: from the next frame
  frames(1);
  EXPECT_EQ(log, (Lines{"a.Update", "c.Update", "d.Update"}));
  log.clear();
  a->onUpdate = nullptr;
  cc->onUpdate = nullptr;
  frames(1);
  EXPECT_EQ(log, (Lines{"a.Update", "b.Update", "c.Update", "d.Update"}));

  // Switched off and on within one pass: once, in its place.
  log.clear();
  b->onUpdate = [&] { b->setEnabled(false); };
  cc->onUpdate = [&] { b->setEnabled(true); };
  frames(1);
  EXPECT_EQ(log, (Lines{"a.Update", "b.Update", "c.Update", "d.Update"}));
  b->onUpdate = nullptr;
  cc->onUpdate = nullptr;

  // A whole object asleep and woken: its components come back in their places.
  log.clear();
  g->SetActive(false);
  frames(1);
  g->SetActive(true);
  frames(1);
  EXPECT_EQ(log, (Lines{"c.Update", "a.Update", "b.Update", "c.Update", "d.Update"}));

  // Destroyed while off the lists: nothing is left behind to run.
  log.clear();
  d->setEnabled(false);
  DestroyImmediate(d);
  frames(1);
  EXPECT_EQ(log, (Lines{"a.Update", "b.Update", "c.Update"}));
}

}  // namespace
}  // namespace cb::test
