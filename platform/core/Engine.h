#pragma once
// The engine: the world's objects, the clock, routines, delayed calls, scene
// loading and the systems (physics, UI, render, audio) that plug into a frame.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Invoker.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace cb {

class GameObject;
class Component;

/// A subsystem that takes part in every frame. Hooks run in the frame order
/// written in Engine.cpp; `order` sorts systems within one hook.
/// Where each system runs among the others in every system pass of the frame
/// (the frame order is written in Engine.cpp, above Engine::step): lower
/// first, equal values in the order the systems joined the engine.
namespace system_order {
/// Physics: steps before the other fixed-step work; after LateUpdate it marks
/// its query sync stale.
inline constexpr int kPhysics = -100;
/// The ad network: delivers its events after LateUpdate, before the UI reads the screen.
inline constexpr int kAds = -100;
/// UI layout and input routing to the canvases.
inline constexpr int kUi = 50;
/// Draw submission.
inline constexpr int kRender = 100;
/// Input: clears this frame's edges after the other end-of-frame work.
inline constexpr int kInput = 1000;
/// Agents that set the next frame's input (the autopilot): after the input
/// system cleared this frame's edges.
inline constexpr int kInputAgents = 2000;
}  // namespace system_order

class System {
 public:
  virtual ~System() = default;
  virtual int order() const { return 0; }
  virtual void fixedStep(float /*dt*/) {}  ///< after FixedUpdate (physics, contacts)
  virtual void afterUpdate() {}            ///< after LateUpdate (audio, cameras)
  virtual void uiPass() {}                 ///< UI layout and the immediate-mode pass
  virtual void render() {}                 ///< draw submission
  virtual void endFrame() {}               ///< after destroys (input edges reset)
  virtual void sceneUnloading() {}         ///< before a scene's objects go
  virtual void sceneLoaded() {}            ///< after a new scene woke up
  virtual void objectDestroying(GameObject&) {}
  virtual void applicationPause(bool /*paused*/) {}  ///< app to background (true) or back
};

/// Makes one system for a new engine. Folders register theirs once (in their
/// register function) so every engine — game, headless runner, tests — gets
/// the same UI, render and audio passes without wiring them by hand.
using SystemFactory = std::function<std::unique_ptr<System>(class Engine&)>;

struct EngineConfig {
  std::filesystem::path assetsDir;  ///< empty: $CITYBUS_ASSETS or the source tree's assets/
};

class Engine {
 public:
  explicit Engine(EngineConfig cfg = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& get();
  /// The assets folder an engine made with `given` uses (empty: $CITYBUS_ASSETS or the source tree's).
  static std::filesystem::path resolveAssetsDir(const std::filesystem::path& given);
  static Engine* tryGet();

  /// Advances the clock by `realSeconds` of real time and runs one frame.
  /// The first frame of an engine always runs at time 0.
  void step(double realSeconds);
  /// Runs frames of `frameSeconds` until `seconds` of real time have passed.
  void run(double seconds, double frameSeconds = 1.0 / 60.0);

  Clock& clock() { return clock_; }
  /// True while step() runs a frame.
  bool inFrame() const { return inFrame_; }
  Scheduler& routines() { return routines_; }
  Invoker& invoker() { return invoker_; }
  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }

  void addSystem(System* s);
  void removeSystem(System* s);
  /// Adds a system every engine made from now on creates and owns. A second
  /// registration under the same name replaces the first.
  static void addStandardSystem(const std::string& name, SystemFactory make);
  /// The first system of type T (standard or added), or null. Looked up
  /// again only after the list of systems changed (queries ask for the
  /// physics world once per cast): the last answer is kept per type with the
  /// list's version, which no other engine's list ever has.
  template <class T>
  T* system() const {
    struct Kept {
      uint64_t version = 0;
      T* system = nullptr;
    };
    static thread_local Kept kept;
    if (kept.version != systemsVersion_) {
      kept.system = nullptr;
      for (System* s : systems_)
        if (auto* t = dynamic_cast<T*>(s)) {
          kept.system = t;
          break;
        }
      kept.version = systemsVersion_;
    }
    return kept.system;
  }
  const std::vector<System*>& systems() const { return systems_; }

  // Objects of the world.
  GameObject* addRoot(std::unique_ptr<GameObject> g);
  /// Adds a scene's top-level objects; all are in the world before any wakes.
  void addRoots(std::vector<std::unique_ptr<GameObject>> objects);
  std::unique_ptr<GameObject> takeRoot(GameObject* g);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// Calls `fn` for every object of the world, depth first, parents first.
  void forEachObject(const std::function<void(GameObject&)>& fn) const;

  void destroyLater(GameObject* g, float delay = 0.f);
  void destroyLater(Component* c, float delay = 0.f);
  void destroyNow(GameObject* g);
  void destroyNow(Component* c);
  /// Destroys every top-level object not marked to survive loads.
  void destroySceneObjects();

  // Component bookkeeping (used by GameObject/Component).
  void registerComponent(Component* c);
  void unregisterComponent(Component* c);
  void queueStart(Component* c);
  /// The component became live (started, enabled and active): it joins the
  /// lists of the frame hooks it overrides, at its place in the update order.
  void hookJoin(Component* c);
  /// The component stopped being live: it leaves the frame hooks' lists.
  void hookLeave(Component* c);
  size_t componentCount() const;

  /// Every component that is a T (or derives from one), on any object, kept
  /// up to date as components are added and destroyed so that a system can
  /// find its few widgets without walking the world. In no particular order;
  /// callers filter (active, in the world) and order what they need.
  template <class T>
  const std::vector<Component*>& componentsOfType() {
    return typeIndex(typeid(T), [](Component* c) { return componentCast<T>(c) != nullptr; });
  }

  /// Application focus and pause, forwarded to every component.
  void applicationFocus(bool focused);
  void applicationPause(bool paused);
  void applicationQuit();

 private:
  struct TypeIndex {
    bool (*is)(Component*);
    std::vector<Component*> items;
  };
  const std::vector<Component*>& typeIndex(std::type_index type, bool (*is)(Component*));
  std::unordered_map<std::type_index, TypeIndex> typeIndexes_;

  void runStarts();
  void fixedSteps();
  /// Runs one frame hook on every live, started component that overrides it.
  void forEachLive(FrameHook which, void (Component::*hook)());
  void processDestroys();

  Clock clock_;
  Scheduler routines_;
  Invoker invoker_;
  SceneManager scenes_;
  std::filesystem::path assetsDir_;
  std::vector<System*> systems_;
  uint64_t systemsVersion_ = 0;  // new (from a count shared by every engine) at each change of systems_
  void systemsChanged();
  std::vector<std::unique_ptr<System>> ownedSystems_;  // standard systems
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;  // update order; null slots compacted each frame
  uint64_t nextSeq_ = 0;                // the last update-order number handed out
  // Per frame hook, the live components that may override it, sorted by
  // update order (a subsequence of components_). A component that leaves
  // keeps its place as an empty slot until the end of the frame.
  struct HookEntry {
    uint64_t seq;
    Component* c;
  };
  std::array<std::vector<HookEntry>, kFrameHookCount> hookLists_;
  bool hooksNeedCompaction_ = false;
  // The hook pass running (kFrameHookCount: none) and the index it is at:
  // a component joining before that index shifts it.
  unsigned passHook_ = kFrameHookCount;
  size_t passAt_ = 0;
  // The systems of the running pass (a copy: a system may leave or join mid-pass).
  std::vector<System*> passSystems_;
  const std::vector<System*>& systemsForPass();
  std::vector<Ref<Component>> startQueue_;
  struct PendingDestroy {
    ObjectId id;
    double due;  // scaled time
  };
  std::vector<PendingDestroy> destroyQueue_;
  bool needsCompaction_ = false;
  bool inFrame_ = false;
  Engine* previous_ = nullptr;
};

/// Destroys an object or component at the end of the frame (or after `delay`
/// seconds of scaled time).
void Destroy(GameObject* g, float delay = 0.f);
void Destroy(Component* c, float delay = 0.f);
void DestroyImmediate(GameObject* g);
void DestroyImmediate(Component* c);

}  // namespace cb
