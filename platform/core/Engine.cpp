#include "platform/core/Engine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"

#ifndef CITYBUS_ASSET_DIR
#define CITYBUS_ASSET_DIR "assets"
#endif

namespace cb {
namespace {
Engine* g_engine = nullptr;
constexpr double kEps = 1e-6;

std::vector<std::pair<std::string, SystemFactory>>& standardSystems() {
  static std::vector<std::pair<std::string, SystemFactory>> list;
  return list;
}
}  // namespace

void Engine::addStandardSystem(const std::string& name, SystemFactory make) {
  auto& list = standardSystems();
  for (auto& [n, f] : list)
    if (n == name) {
      f = std::move(make);
      return;
    }
  list.emplace_back(name, std::move(make));
}

std::filesystem::path Engine::resolveAssetsDir(const std::filesystem::path& given) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("CITYBUS_ASSETS"); env && *env) return env;
  return CITYBUS_ASSET_DIR;
}

Engine::Engine(EngineConfig cfg) : scenes_(*this) {
  systemsChanged();
  previous_ = g_engine;
  g_engine = this;
  assetsDir_ = resolveAssetsDir(cfg.assetsDir);
  for (auto& [name, make] : standardSystems())
    if (auto sys = make(*this)) {
      addSystem(sys.get());
      ownedSystems_.push_back(std::move(sys));
    }
}

Engine::~Engine() {
  // Everything goes, survivors too; routines and delayed calls go with them.
  while (!roots_.empty()) destroyNow(roots_.back().get());
  routines_.clear();
  invoker_.clear();
  if (!previous_) MainThread::clear();  // the last engine: no one is left to run it
  systems_.clear();
  systemsChanged();
  ownedSystems_.clear();  // after the objects: systems see every objectDestroying
  g_engine = previous_;
}

Engine& Engine::get() {
  assert(g_engine && "no engine is running");
  return *g_engine;
}

Engine* Engine::tryGet() { return g_engine; }

void Engine::systemsChanged() {
  static std::atomic<uint64_t> versions{0};
  systemsVersion_ = ++versions;
}

void Engine::addSystem(System* s) {
  systems_.push_back(s);
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](System* a, System* b) { return a->order() < b->order(); });
  systemsChanged();
}

void Engine::removeSystem(System* s) {
  std::erase(systems_, s);
  systemsChanged();
}

// One frame, in this order:
//   1. the clock advances (scaled time by timeScale; real time always); the
//      very first frame runs at time 0, each later one `real` seconds on
//   2. Start of every component enabled since the last frame
//   3. the fixed steps that are due, each: FixedUpdate, then the systems'
//      fixedStep (physics step, then trigger and collision callbacks);
//      none while the time scale is 0
//   4. Update
//   5. routines that are due, then delayed calls that are due
//   6. LateUpdate
//   7. work handed over from other threads (MainThread::post), in post order
//   8. the systems' afterUpdate (cameras, audio, the ad network's events)
//   9. UI pass: the systems' uiPass (layout), then every OnGUI
//  10. render
//  11. end of frame: destroys that are due, a pending scene switch, the
//      systems' endFrame (input edges are cleared there)
// In each of its passes the systems run in the order of system_order
// (Engine.h), lower first; systems of equal order in the order they joined.
void Engine::step(double real) {
  // 1.
  if (clock_.frameCount == 0) real = 0.0;
  inFrame_ = true;
  clock_.unscaledDeltaTime = static_cast<float>(real);
  clock_.unscaledTime += real;
  const double scaled = std::min<double>(real, clock_.maximumDeltaTime) * clock_.timeScale;
  clock_.deltaTime = static_cast<float>(scaled);
  clock_.time += scaled;
  ++clock_.frameCount;
  Scheduler::setClock(clock_.time, clock_.unscaledTime, clock_.frameCount);
  // 2.
  runStarts();
  // 3.
  if (clock_.timeScale > 0.f) {
    clock_.fixedAccumulator += scaled;
    fixedSteps();
  }
  // 4.
  forEachLive(kHookUpdate, &Component::Update);
  runStarts();
  // 5.
  routines_.tick(clock_.time, clock_.unscaledTime, clock_.frameCount);
  invoker_.tick(clock_.time);
  // 6.
  forEachLive(kHookLateUpdate, &Component::LateUpdate);
  // 7.
  MainThread::drain();
  // 8.
  for (System* s : systemsForPass()) s->afterUpdate();
  // 9.
  for (System* s : systemsForPass()) s->uiPass();
  forEachLive(kHookOnGUI, &Component::OnGUI);
  // 10.
  for (System* s : systemsForPass()) s->render();
  // 11.
  processDestroys();
  scenes_.processPending();
  for (System* s : systemsForPass()) s->endFrame();
  inFrame_ = false;
  if (needsCompaction_) {
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->engineSlot = i;
    needsCompaction_ = false;
  }
  if (hooksNeedCompaction_) {
    for (auto& list : hookLists_) std::erase_if(list, [](const HookEntry& e) { return !e.c; });
    hooksNeedCompaction_ = false;
  }
}

const std::vector<System*>& Engine::systemsForPass() {
  passSystems_.assign(systems_.begin(), systems_.end());  // no allocation once it has grown
  return passSystems_;
}

void Engine::fixedSteps() {
  const double fdt = clock_.fixedDeltaTime;
  const double base = clock_.fixedTime;
  int steps = 0;
  while (clock_.fixedAccumulator + kEps >= fdt) {
    clock_.fixedAccumulator -= fdt;
    ++steps;
    // Counted from a base so the fixed clock does not drift over long runs.
    clock_.fixedTime = base + steps * fdt;
    clock_.inFixedStep = true;
    forEachLive(kHookFixedUpdate, &Component::FixedUpdate);
    for (System* s : systemsForPass()) s->fixedStep(static_cast<float>(fdt));
    clock_.inFixedStep = false;
  }
}

void Engine::run(double seconds, double frame) {
  const auto frames = static_cast<long>(std::llround(seconds / frame));
  for (long i = 0; i < frames; ++i) step(frame);
}

void Engine::runStarts() {
  // Components enabled by a Start run their own Start in the same pass.
  for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& r : queue)
      if (Component* c = r.get()) c->runStart();
  }
}

namespace {
/// Asks the memory for what a hook is about to read a few components before
/// the pass gets there: the component itself eight ahead, then (its pointer
/// to it in cache by now) its object's transform and whatever the component
/// names four ahead. With thousands of cars these lie scattered through
/// memory: fetched only when each car's hook runs, every one would stall
/// the pass. Only hints: nothing is read for the game from them.
template <class List>
void prefetchAhead(const List& list, size_t at) {
  constexpr size_t kComponentAhead = 8, kTransformAhead = 4;
  if (at + kComponentAhead < list.size())
    if (const Component* c = list[at + kComponentAhead].c) {
      __builtin_prefetch(c);
      __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
    }
  if (at + kTransformAhead < list.size())
    if (const Component* c = list[at + kTransformAhead].c) {
      const char* t = reinterpret_cast<const char*>(&c->transform());
      for (size_t line = 0; line < sizeof(Transform); line += 64) __builtin_prefetch(t + line);
      c->prefetchForHook();
    }
}
}  // namespace

void Engine::forEachLive(FrameHook which, void (Component::*hook)()) {
  auto& list = hookLists_[which];
  // Every listed component was added before this pass (it has started), so
  // the pass runs to the end of the list, components joining it included.
  passHook_ = which;
  for (passAt_ = 0; passAt_ < list.size(); ++passAt_) {
    prefetchAhead(list, passAt_);
    Component* c = list[passAt_].c;
    if (!c || !c->isActiveAndEnabled() || !c->started()) continue;
    (c->*hook)();
    // The hook may have destroyed its component (the slot is empty then).
    if (list[passAt_].c == c && c->hookUnused(which)) {
      list[passAt_].c = nullptr;
      hooksNeedCompaction_ = true;
    }
  }
  passHook_ = kFrameHookCount;
}

void Engine::hookJoin(Component* c) {
  if (c->engineSeq == 0) return;  // not one of this engine's components
  for (unsigned h = 0; h < kFrameHookCount; ++h) {
    if (c->hookUnused(static_cast<FrameHook>(h))) continue;
    auto& list = hookLists_[h];
    auto it = std::lower_bound(list.begin(), list.end(), c->engineSeq,
                               [](const HookEntry& e, uint64_t seq) { return e.seq < seq; });
    if (it != list.end() && it->seq == c->engineSeq) {
      it->c = c;  // back into the place it left
      continue;
    }
    const size_t at = static_cast<size_t>(it - list.begin());
    list.insert(it, HookEntry{c->engineSeq, c});
    if (passHook_ == h && at <= passAt_) ++passAt_;  // behind the running pass: from the next frame
  }
}

void Engine::hookLeave(Component* c) {
  if (c->engineSeq == 0) return;
  for (auto& list : hookLists_) {
    auto it = std::lower_bound(list.begin(), list.end(), c->engineSeq,
                               [](const HookEntry& e, uint64_t seq) { return e.seq < seq; });
    if (it != list.end() && it->seq == c->engineSeq && it->c == c) {
      it->c = nullptr;
      hooksNeedCompaction_ = true;
    }
  }
}

void Engine::registerComponent(Component* c) {
  c->engineSlot = components_.size();
  c->engineSeq = ++nextSeq_;
  components_.push_back(c);
  if (c->isActiveAndEnabled() && c->started()) hookJoin(c);
  for (auto& [type, index] : typeIndexes_)
    if (index.is(c)) index.items.push_back(c);
}

const std::vector<Component*>& Engine::typeIndex(std::type_index type, bool (*is)(Component*)) {
  auto found = typeIndexes_.find(type);
  if (found != typeIndexes_.end()) return found->second.items;
  TypeIndex& index = typeIndexes_[type];
  index.is = is;
  for (Component* c : components_)
    if (c && is(c)) index.items.push_back(c);
  return index.items;
}

void Engine::unregisterComponent(Component* c) {
  if (c->engineSlot < components_.size() && components_[c->engineSlot] == c) {
    components_[c->engineSlot] = nullptr;
    needsCompaction_ = true;
    for (auto& [type, index] : typeIndexes_)
      if (auto it = std::find(index.items.begin(), index.items.end(), c); it != index.items.end())
        index.items.erase(it);
  }
  c->engineSlot = SIZE_MAX;
  hookLeave(c);
  c->engineSeq = 0;
}

void Engine::queueStart(Component* c) { startQueue_.emplace_back(c); }

size_t Engine::componentCount() const {
  return static_cast<size_t>(std::count_if(components_.begin(), components_.end(),
                                           [](Component* c) { return c != nullptr; }));
}

GameObject* Engine::addRoot(std::unique_ptr<GameObject> g) {
  GameObject* raw = g.get();
  roots_.push_back(std::move(g));
  GameObject::structureChanged();
  raw->setInWorld(true);
  return raw;
}

void Engine::addRoots(std::vector<std::unique_ptr<GameObject>> objects) {
  std::vector<Ref<GameObject>> added;
  for (auto& o : objects) {
    added.emplace_back(o.get());
    o->markInWorld();
    roots_.push_back(std::move(o));
  }
  GameObject::structureChanged();
  for (auto& r : added)
    if (GameObject* g = r.get()) g->refreshActivation();
}

std::unique_ptr<GameObject> Engine::takeRoot(GameObject* g) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == g; });
  if (it == roots_.end()) return nullptr;
  auto out = std::move(*it);
  roots_.erase(it);
  GameObject::structureChanged();
  return out;
}

namespace {
void walkDepthFirst(GameObject& g, const std::function<void(GameObject&)>& fn) {
  fn(g);
  for (size_t i = 0; i < g.childCount(); ++i) walkDepthFirst(*g.child(i), fn);
}
}  // namespace

void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
  for (size_t i = 0; i < roots_.size(); ++i) walkDepthFirst(*roots_[i], fn);
}

void Engine::destroyLater(GameObject* g, float delay) {
  if (g) destroyQueue_.push_back({g->id(), clock_.time + delay});
}

void Engine::destroyLater(Component* c, float delay) {
  if (c) destroyQueue_.push_back({c->id(), clock_.time + delay});
}

namespace {
void collectPostOrder(GameObject& g, std::vector<GameObject*>& out) {
  for (size_t i = 0; i < g.childCount(); ++i) collectPostOrder(*g.child(i), out);
  out.push_back(&g);
}
}  // namespace

void Engine::destroyNow(GameObject* g) {
  if (!g || g->destroying()) return;
  g->markDestroying();
  Ref<GameObject> self(g);
  // OnDisable everywhere below, then OnDestroy, children before parents.
  if (g->activeSelf()) g->SetActive(false);
  if (!self) return;
  std::vector<GameObject*> order;
  collectPostOrder(*g, order);
  std::vector<Ref<GameObject>> refs(order.begin(), order.end());
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    for (System* s : std::vector<System*>(systems_)) s->objectDestroying(*o);
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& rc : comps)
      if (Component* c = rc.get(); c && c->awoken()) c->OnDestroy();
  }
  if (!self) return;
  if (GameObject* p = g->parent()) {
    auto& sib = p->childrenStorage();
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == g; });
    if (it != sib.end()) {
      auto hold = std::move(*it);
      sib.erase(it);
      GameObject::structureChanged();
    }
  } else {
    auto hold = takeRoot(g);
  }
}

void Engine::destroyNow(Component* c) {
  if (!c) return;
  Ref<Component> self(c);
  if (c->isActiveAndEnabled()) {
    c->setEnabled(false);
  }
  if (self && c->awoken()) c->OnDestroy();
  if (!self) return;
  routines_.stopAll(c);
  auto hold = c->gameObject().detachComponent(c);
}

void Engine::processDestroys() {
  if (destroyQueue_.empty()) return;
  std::vector<ObjectId> due;
  std::erase_if(destroyQueue_, [&](const PendingDestroy& p) {
    if (p.due > clock_.time + kEps) return false;
    due.push_back(p.id);
    return true;
  });
  for (ObjectId id : due) {
    Object* o = Object::resolve(id);
    if (auto* g = dynamic_cast<GameObject*>(o))
      destroyNow(g);
    else if (auto* c = dynamic_cast<Component*>(o))
      destroyNow(c);
  }
}

void Engine::destroySceneObjects() {
  std::vector<Ref<GameObject>> doomed;
  for (auto& r : roots_)
    if (!r->survivesLoad()) doomed.emplace_back(r.get());
  for (auto& d : doomed) destroyNow(d.get());
  std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return !Object::resolve(p.id); });
}

void Engine::applicationFocus(bool focused) {
  forEachObject([&](GameObject& g) {
    if (g.activeInHierarchy())
      for (auto& c : g.components()) c->OnApplicationFocus(focused);
  });
}

void Engine::applicationPause(bool paused) {
  forEachObject([&](GameObject& g) {
    if (g.activeInHierarchy())
      for (auto& c : g.components()) c->OnApplicationPause(paused);
  });
  for (System* sys : std::vector<System*>(systems_)) sys->applicationPause(paused);
}

void Engine::applicationQuit() {
  forEachObject([&](GameObject& g) {
    for (auto& c : g.components()) c->OnApplicationQuit();
  });
}

void Destroy(GameObject* g, float delay) { Engine::get().destroyLater(g, delay); }
void Destroy(Component* c, float delay) { Engine::get().destroyLater(c, delay); }
void DestroyImmediate(GameObject* g) { Engine::get().destroyNow(g); }
void DestroyImmediate(Component* c) { Engine::get().destroyNow(c); }

}  // namespace cb
